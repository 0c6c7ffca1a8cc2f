// The accessories' trace of skipped steps: silent unless asked for; when asked for, a
// picture page passed over and a list the database could not give each leave a line
// saying what and why.

#include "accessories/dettaglioaccessori.h"
#include "accessories/stampa.h"
#include "platform/engine.h"
#include "platform/pdfkit_recording.h"
#include "support/esito_prova.h"
#include "support/traccia.h"

#include <QTemporaryDir>
#include <QTest>

using namespace accessori;

class TestTraccia : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Of the six picture pages of a separator only the second exists; the detail rows
    // come from a database without the accessories' tables.
    void saltaPassi()
    {
        StampaAccessori s(std::make_unique<pdfkit::RecordingPdfKit>());
        s.cartellaImmagini = m_dir.path() + u'/';
        s.esisteFile = [](const QString& f) { return f.endsWith(QLatin1String("SG_Prova_1.jpg")); };
        s.AggiungiPagineImmagine(QStringLiteral("SG_Prova"));
        QCOMPARE(int(s.Documento.Pag.size()), 1);
        VO_VALORE(auto d, db::Database::create(m_dir.filePath(QStringLiteral("vuoto.xdb"))));
        QVERIFY(d);
        QVERIFY(leggiRighe(*d, QStringLiteral("SELECT * FROM GR_CHIAVI")).isEmpty());
    }

private slots:
    void init() { QFile::remove(m_dir.filePath(QStringLiteral("vuoto.xdb"))); }

    void spentaSenzaRichiesta()
    {
        verificaTracciaSpenta([this] { saltaPassi(); });
    }

    void ogniPassoSaltato()
    {
        RaccoltaTraccia traccia;
        RaccoltaTraccia::accendi();
        saltaPassi();
        const QStringList r = traccia.di("vo.accessories");
        QCOMPARE(r.size(), 6);
        const int mancanti[] = {0, 2, 3, 4, 5};
        for (int k = 0; k < 5; ++k)
            QVERIFY2(r[k].contains(QStringLiteral("SG_Prova_%1.jpg").arg(mancanti[k])), qPrintable(r.join(u'\n')));
        QVERIFY2(r[5].contains(QLatin1String("not listed")) && r[5].contains(QLatin1String("GR_CHIAVI")),
                 qPrintable(r[5]));
    }
};

QTEST_MAIN(TestTraccia)
#include "test_traccia.moc"
