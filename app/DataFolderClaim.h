// Start-up's claim on its data folder: one Qor per folder (DataFolderLock.h).
#pragma once

#include "DataFolderLock.h"

#include <memory>

// Takes the lock of the data folder under AppDir for the life of the returned object. When
// another running copy holds the folder, or no lock can be taken at all, tells the user why
// through the prompter, in the language they chose last, and returns nothing: this start must
// end.
std::unique_ptr<DataFolderLock> ClaimDataFolder();
