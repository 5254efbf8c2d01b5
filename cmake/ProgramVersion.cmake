# The program's version as one generated header, "ProgramVersion.h", for every part
# that shows it: link orvane_version.
string(TIMESTAMP ORVANE_BUILD_DATE "%y%m%d" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProgramVersion.h.in
  ${CMAKE_BINARY_DIR}/generated/version/ProgramVersion.h @ONLY)
add_library(orvane_version INTERFACE)
target_include_directories(orvane_version INTERFACE ${CMAKE_BINARY_DIR}/generated/version)
