/*
 * Makes the UDF reader with a non-throwing allocation behind a plain function.
 */
#include "Kernel/Udf/UdfRegister.h"

#include <new>

#include "Kernel/Udf/KUdfFileSystem.h"

IFileSystem* CreateUdfFileSystem() { return new (std::nothrow) KUdfFileSystem(); }
