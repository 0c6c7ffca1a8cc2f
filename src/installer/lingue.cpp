#include "installer/lingue.h"

#include "platform/files.h"

#include <QFile>

#include <cmath>

namespace installer {

const QVector<Lingua>& lingue()
{
    static const QVector<Lingua> tabella = {
        {QStringLiteral("ITA"), QStringLiteral("VERSIONE ITALIANA"), QStringLiteral("ITA/Acrobat/AdbeRdr80_it_IT"),
         QStringLiteral("E' stata rilevata una versione precedente del software. Prima di procedere è necessario "
                        "disinstallarla. Continuare ?"),
         2160, 915},
        {QStringLiteral("ENG"), QStringLiteral("ENGLISH VERSION"), QStringLiteral("ENG/Acrobat/AdbeRdr80_en_US"),
         QStringLiteral("A pervious version of the software has already installed, before proceeding will be "
                        "necessary to uninstall it.  Do you want to continue ?"),
         2565, 1470},
        {QStringLiteral("TED"), QStringLiteral("DEUTSCHE VERSION"), QStringLiteral("TED/Acrobat/AdbeRdr80_de_DE"),
         QStringLiteral("Die vorherige Version unserer Software wird durch eine neue Version ersetzt. Vor der "
                        "Inbetriebnahme der neuen Version muß die frühere Version deinstalliert werden. Fortfahren?"),
         2970, 2025},
        {QStringLiteral("SPA"), QStringLiteral("VERSIÓN ESPAÑOLA"), QStringLiteral("SPA/Acrobat/AdbeRdr80_es_ES"),
         QStringLiteral("Existe una versión anterior del programa. Antes de continuar es necesario desinstalarla. "
                        "¿Desea continuar?"),
         3375, 2580},
        {QStringLiteral("FRA"), QStringLiteral("VERSION FRANÇAISE"), QStringLiteral("FRA/Acrobat/AdbeRdr80_fr_FR"),
         QStringLiteral("Elle a été remarquée une version précédente du software. Avant de procéder elle est "
                        "nécessaire ôter. Continuer ?"),
         3780, 3150},
    };
    return tabella;
}

const Lingua* lingua(const QString& codice)
{
    for (const Lingua& l : lingue()) {
        if (l.codice == codice)
            return &l;
    }
    return nullptr;
}

QString testoRifiuto(const QString& codice, const QString& cartella)
{
    QString t;
    if (codice == QLatin1String("ITA"))
        t = QStringLiteral("La cartella \"%1\" non è un'installazione del catalogo: non è stato eliminato nulla.");
    else if (codice == QLatin1String("TED"))
        t = QStringLiteral("Der Ordner \"%1\" ist keine Installation des Katalogs: es wurde nichts gelöscht.");
    else if (codice == QLatin1String("SPA"))
        t = QStringLiteral("La carpeta \"%1\" no es una instalación del catálogo: no se ha eliminado nada.");
    else if (codice == QLatin1String("FRA"))
        t = QStringLiteral("Le dossier \"%1\" n'est pas une installation du catalogue : rien n'a été supprimé.");
    else
        t = QStringLiteral("The folder \"%1\" is not an installation of the catalogue: nothing has been deleted.");
    return t.arg(cartella);
}

int topSelezione(int topBandiera)
{
    return int(std::nearbyint(topBandiera - (kAltezzaRetSel - kAltezzaBandiera) / 2.0));
}

int leftSelezione(int leftBandiera)
{
    return int(std::nearbyint(leftBandiera - (kLarghezzaRetSel2 - kLarghezzaBandiera) / 2.0));
}

QString linguaInstallata(const QString& cartella)
{
    QFile f(files::resolveCase(cartella + QStringLiteral("/Vostrel.cfg")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    static const QByteArray kVoce = "@Application.Name : Vostrel_";
    while (!f.atEnd()) {
        const QByteArray riga = f.readLine(4096).trimmed();
        if (riga.size() >= kVoce.size() && riga.left(kVoce.size()).compare(kVoce, Qt::CaseInsensitive) == 0) {
            const QString codice = QString::fromLatin1(riga.mid(kVoce.size())).toUpper();
            return lingua(codice) ? codice : QString();
        }
    }
    return QString();
}

} // namespace installer
