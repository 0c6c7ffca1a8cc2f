// The setup toolkit's uninstaller: "st6unst -n <install log>" removes the files, the
// desktop entry and the registration the log lists, and the folders the setup made
// when they are empty.

#include "installer/registro.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = QCoreApplication::arguments();
    if (a.size() != 3 || a.at(1) != QLatin1String("-n")) {
        std::fprintf(stderr, "usage: st6unst -n <install log>\n");
        return 2;
    }
    QStringList rimasti;
    if (const db::Esito<void> rimosso = installer::rimuoviInstallazione(a.at(2), &rimasti); !rimosso.ok()) {
        std::fprintf(stderr, "st6unst: %s\n", qPrintable(rimosso.fault().text));
        return 1;
    }
    for (const QString& r : rimasti)
        std::fprintf(stderr, "st6unst: left in place: %s\n", qPrintable(r));
    return 0;
}
