/*
 * Loads the English catalogue on the first call and returns that same instance afterwards.
 */
#include "support/englishcatalogue.h"

const Catalogue& englishCatalogue() {
  static const Catalogue catalogue = [] {
    Catalogue loaded;
    loaded.load(QStringLiteral("ENG"), QStringLiteral("4.2"));
    return loaded;
  }();
  return catalogue;
}
