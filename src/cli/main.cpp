#include <QCoreApplication>
#include <QTextStream>

#include "cli/dump.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QStringList args = app.arguments();
  if (args.size() == 3 && args.at(1) == QLatin1String("dump")) return runDump(args.at(2), out, err);
  err << "usage: songlift-cli dump PATH\n";
  return 2;
}
