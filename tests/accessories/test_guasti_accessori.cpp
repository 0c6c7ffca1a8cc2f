// The accessory search and the accessories catalogue on a catalogue another program
// holds locked: the fault is reported as such, never as "no product" or a document of
// separators alone.

#include "accessories/risultatiaccessori.h"
#include "accessories/stampa.h"
#include "catalogo_acc.h"
#include "platform/pdfkit_recording.h"
#include "support/blocco.h"

#include <QtTest>

using namespace accessori;

class TestGuastiAccessori : public QObject {
    Q_OBJECT
private slots:
    void catalogoOccupato()
    {
        CatalogoAcc cat;
        auto kit = std::make_unique<pdfkit::RecordingPdfKit>();
        pdfkit::RecordingPdfKit* traccia = kit.get();
        StampaAccessori s(std::move(kit));
        s.CatalogueType = 0;

        BloccoEsterno blocco(PercorsoDB);
        QVERIFY(blocco.attivo());
        QString sql;
        const db::Esito<KitCodice> k = cercaCodice(*cat.db, QStringLiteral("K1"), QString(), &sql);
        QVERIFY(!k.ok());
        QCOMPARE(int(k.fault().kind), int(db::ErrorKind::Busy));

        QCOMPARE(s.GeneraCatalogo(), EsitoStampa::NonScritto);
        QCOMPARE(int(s.guastoFile().kind), int(db::ErrorKind::Busy));
        QVERIFY(traccia->lines().filter(QStringLiteral("BeginDoc")).isEmpty());
        blocco.rilascia();

        // Without the lock the same calls find nothing to report.
        const db::Esito<KitCodice> libero = cercaCodice(*cat.db, QStringLiteral("K1"), QString(), &sql);
        QVERIFY(libero.ok());
        s.GeneraCatalogo();
        QVERIFY(s.guastoFile().none());
        QVERIFY(!traccia->lines().filter(QStringLiteral("BeginDoc")).isEmpty());
    }
};

QTEST_MAIN(TestGuastiAccessori)
#include "test_guasti_accessori.moc"
