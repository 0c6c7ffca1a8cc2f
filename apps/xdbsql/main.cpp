/*
 * Ties the standard streams to xdbsql::run and returns its exit code.
 */
#include "xdbsql.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("xdbsql"));
    QTextStream in(stdin);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // mid(1) drops the program name, which run() would take for the database.
    const int rc = xdbsql::run(QCoreApplication::arguments().mid(1), in, out, err);
    out.flush();
    err.flush();
    return rc;
}
