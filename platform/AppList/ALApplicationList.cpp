#include "ALApplicationList.h"

// The interface's type information lives in the process; the library opened at run time binds
// to it.
ALApplicationList::~ALApplicationList() = default;
ALApplicationListClass::~ALApplicationListClass() = default;
