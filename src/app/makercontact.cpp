/*
 * Builds the maker's web-site URL and a mailto URL for the support mailbox from the two constants
 * below.
 */
#include "app/makercontact.h"

#include <QUrlQuery>

namespace {
const QLatin1String kWebSite("https://songlift.example.org");
const QLatin1String kSupportMailAddress("support@songlift.example.org");
}  // namespace

QUrl makerWebSite() { return QUrl(kWebSite); }

QString supportMailAddress() { return kSupportMailAddress; }

QUrl supportMailUrl(const QString& subject) {
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  url.setPath(kSupportMailAddress);
  // An empty subject leaves the URL without a query, so the new mail opens with no subject.
  if (!subject.isEmpty()) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), subject);
    url.setQuery(query);
  }
  return url;
}
