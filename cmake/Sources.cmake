# Each tree's sources are collected from its folders, so adding a file needs no edit here.
function(orvane_collect_sources out dir)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${dir}/*.cpp ${dir}/*.h)
  set(${out} ${found} PARENT_SCOPE)
endfunction()
