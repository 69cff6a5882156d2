#pragma once
// The English catalogue, loaded once per program, for benchmarks that need texts but no start-up.

#include "core/catalogue.h"

const Catalogue& englishCatalogue();
