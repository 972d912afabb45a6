#pragma once
// The 8.3 name view of host directories: the view of one directory
// (dir_view.h), its records and their names (view_entry.h, alias_assignment.h)
// and the views the run keeps (view_cache.h).

#include "platform/dir_view.h"
#include "platform/view_cache.h"
#include "platform/view_entry.h"
