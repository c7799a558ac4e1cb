#pragma once

// The device catalogue reading through a file factory: product lists and
// descriptions come from the factory's kept objects, as every other file does.

#include "catalogue/DeviceCatalogue.h"

class AppFileFactory;

CatalogueFileSource CatalogueFilesThrough(AppFileFactory& factory);
