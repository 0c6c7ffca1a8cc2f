// The index sections on the recording kit, from small tables standing in for the
// catalogue's saved queries: letter boxes and their placement, page lists, case-blind
// grouping, the competitor header " **" and an empty firm, the cutter index's first block.

#include "accessories/indici.h"
#include "accessories/stampa.h"
#include "core/modulomain.h"
#include "platform/engine.h"
#include "platform/pdfkit_recording.h"
#include "support/blocco.h"
#include "support/catalogo_prova.h"
#include "support/esito_prova.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <mutex>

using namespace accessori;

namespace {

class Cartella {
public:
    Cartella()
    {
        QDir(dir.path()).mkpath(QStringLiteral("DB"));
        ImpostaPercorsi(dir.path());
        VO_VALORE(db, db::Database::create(PercorsoDB));
        // The index sections read these saved queries; plain tables stand in for them so
        // that each test writes exactly the rows a section reads.
        QString err;
        if (!prova::creaStruttura(*db,
                                  {QStringLiteral("QGuidaVedozedadaa"), QStringLiteral("QCOMPARATIVI_ACC"),
                                   QStringLiteral("QINDICEFRESE")},
                                  &err))
            qFatal("fixture: %s", qPrintable(err));
        db->beginTrans();
        tabella("QGUIDAVEDOZEDADAA", "ART_PARTE:T50 GR_CHIAVEFRA:T50 IDGR_CHIAVE:L FILTRO:T50");
        tabella("QCOMPARATIVI_ACC",
                "IDDITTACOMP:L DITTACOMP:T50 TIPO_PARTEFRA:T50 COMPARATIVO_PARTE:T50 MODELLO:T50 ART_PARTE:T50");
        tabella("QINDICEFRESE",
                "TIPO_INDICE:L IDTIPO_PARTE:L TIPO_PARTE:T50 TIPO_PARTEFRA:T50 IMG_TIPO_PARTE:T50 H_IMG_TIPO_PARTE:L "
                "W_IMG_TIPO_PARTE:L ART_PARTE:T50 MODELLO:T50 MARCA:T50 DUPLICATRICE:T50 ANGOLO:R PIANO_PUNTA:R "
                "W_GAMBO:R D_GAMBO:R W_TAGLIENTE:R D_TAGLIENTE:R N_TAGLIENTI:L MAT_UTENSILE:T50");
    }
    // The rows written so far, for the sections to read.
    void pronta() { db->commitTrans(); }
    ~Cartella()
    {
        db.reset();
        ChiudiDati();
    }
    void tabella(const char* nome, const char* colonne)
    {
        QString err;
        if (!prova::creaTabella(*db, QLatin1String(nome), QLatin1String(colonne), &err))
            qFatal("fixture: %s", qPrintable(err));
    }
    void esegui(const QString& sql)
    {
        if (!db->execute(sql))
            qFatal("fixture: %s", qPrintable(db->lastError()));
    }
    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
};

std::unique_ptr<StampaAccessori> nuova()
{
    auto s = std::make_unique<StampaAccessori>(std::make_unique<pdfkit::RecordingPdfKit>());
    s->cartellaImmagini = QStringLiteral("/imm/");
    s->geometria = GeometriaPredefinita();
    s->PDF().setPAGE_PDFHeight(1653);
    static_cast<pdfkit::RecordingPdfKit&>(s->PDF()).clear();
    return s;
}

const QStringList& righe(StampaAccessori& s) { return static_cast<pdfkit::RecordingPdfKit&>(s.PDF()).lines(); }

// The texts written, as "x,y text".
QStringList testi(StampaAccessori& s)
{
    QStringList out;
    static const QRegularExpression re(QStringLiteral("^TextOut\\((-?\\d+), (-?\\d+), \"(.*)\"\\)$"));
    for (const QString& r : righe(s)) {
        const auto m = re.match(r);
        if (m.hasMatch())
            out << m.captured(1) + u',' + m.captured(2) + u' ' + m.captured(3);
    }
    return out;
}

} // namespace

class TestIndici : public QObject {
    Q_OBJECT

private slots:
    void elencoPagine_data()
    {
        QTest::addColumn<QString>("pag");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("two") << " 12 15 "
                             << "12-15";
        QTest::newRow("one") << " 7 "
                             << "7";
        QTest::newRow("none") << ""
                              << "";
        QString tante = QStringLiteral(" ");
        for (int p = 100; p < 130; ++p)
            tante += QString::number(p) + u' ';
        QTest::newRow("too many: whole numbers") << tante << "100-101-102-103-\u2026";
    }
    void elencoPagine()
    {
        QFETCH(QString, pag);
        auto s = nuova();
        QTEST(accessori::elencoPagine(pag, 180, *s), "atteso");
    }

    // Letter boxes start on odd rows, entries follow; initials ignore case; digits get a box.
    void indiceAlfabetico()
    {
        Cartella c;
        for (const char* v : {"AB12", "ab7", "B3", "9Z", "ZD", "ZD"})
            c.esegui(QStringLiteral("INSERT INTO QGUIDAVEDOZEDADAA VALUES ('%1', 'G', 1, 'T')").arg(QLatin1String(v)));
        c.esegui(QStringLiteral("INSERT INTO QGUIDAVEDOZEDADAA VALUES ('NOGROUP', 'G', 2, 'T')"));
        c.esegui(QStringLiteral("INSERT INTO QGUIDAVEDOZEDADAA VALUES ('ONLYG', 'G', 1, 'G')"));
        clsIndex elenco;
        elenco.Add(QStringLiteral("AB12"), QStringLiteral("12"));
        elenco.Add(QStringLiteral("AB12"), QStringLiteral("15"));
        elenco.Add(QStringLiteral("B3"), QStringLiteral("7"));
        c.pronta();
        auto s = nuova();
        qint16 pag = 44;
        StampaIndice(*s, pag, QStringLiteral("ART_PARTE"), elenco, 3);
        QCOMPARE(pag, qint16(44));
        const QStringList t = testi(*s);
        // The fixed part: title, headers of three columns, page number on the even side.
        QVERIFY(t.contains(QStringLiteral("6,44 REF.")));
        QVERIFY(t.contains(QStringLiteral("990,44 PAG.")));
        QCOMPARE(t.filter(QStringLiteral(",1642 44")).size(), 1);
        QVERIFY(righe(*s).contains(QStringLiteral("Rectangle(0, 62, 390, 60)"))); // box "9", rows 1-3
        const QStringList voci = t.mid(t.indexOf(t.filter(QStringLiteral(",1642 44")).first()) + 1);
        // Box texts are centred (x depends on the letter); check the order and the rows.
        QStringList senzaX;
        for (const QString& v : voci)
            senzaX << v.section(u',', 1);
        QCOMPARE(senzaX, (QStringList{"74 9", "124 9Z", "124 ", "154 A", "204 AB12", "204 12-15", "224 ab7", "224 ",
                                      "274 B", "324 B3", "324 7", "354 Z", "404 ZD", "404 "}));
        QVERIFY(righe(*s).contains(QStringLiteral("Rectangle(0, 142, 390, 60)")));
        QVERIFY(righe(*s).contains(QStringLiteral("Rectangle(0, 262, 390, 60)")));
    }

    // A box fits where it and one entry fit: due on row 75 it stays, on row 76 or 77 it
    // goes to the next column; after the last column a page with its fixed part follows.
    void posizioneRiquadri_data()
    {
        QTest::addColumn<int>("voci");
        QTest::addColumn<QString>("riquadro");
        QTest::newRow("row 75") << 71 << "Rectangle(0, 1542, 584, 60)";
        QTest::newRow("row 76 to next column") << 72 << "Rectangle(584, 62, 584, 60)";
        QTest::newRow("row 77 to next column") << 73 << "Rectangle(584, 62, 584, 60)";
    }
    void posizioneRiquadri()
    {
        QFETCH(int, voci);
        Cartella c;
        for (int i = 0; i < voci; ++i)
            c.esegui(
                QStringLiteral("INSERT INTO QGUIDAVEDOZEDADAA VALUES ('x', 'A%1', 1, 'T')").arg(i, 3, 10, QChar('0')));
        c.esegui(QStringLiteral("INSERT INTO QGUIDAVEDOZEDADAA VALUES ('x', 'B1', 1, 'D')"));
        c.pronta();
        auto s = nuova();
        qint16 pag = 45;
        StampaIndice(*s, pag, QStringLiteral("GR_CHIAVEFRA"), clsIndex(), 2);
        QTEST(righe(*s)
                  .filter(QStringLiteral("Rectangle("))
                  .filter(QRegularExpression(QStringLiteral(", 60\\)$")))
                  .last(),
              "riquadro");
        QCOMPARE(pag, qint16(45));
    }

    void paginaPiena()
    {
        Cartella c;
        // One box and 75 entries fill column 0; 78 more fill column 1: a new page follows.
        for (int i = 0; i < 75 + 78; ++i)
            c.esegui(
                QStringLiteral("INSERT INTO QGUIDAVEDOZEDADAA VALUES ('x', 'A%1', 1, 'T')").arg(i, 3, 10, QChar('0')));
        c.pronta();
        auto s = nuova();
        qint16 pag = 45;
        StampaIndice(*s, pag, QStringLiteral("GR_CHIAVEFRA"), clsIndex(), 2);
        QCOMPARE(pag, qint16(46));
        QCOMPARE(righe(*s).count(QStringLiteral("EndPage()")), 1);
        QCOMPARE(testi(*s).filter(QRegularExpression(QStringLiteral("^\\d+,1642 4[56]$"))).size(), 2);
    }

    // Competitor lists: the firm in capitals with " **", part types in boxes whatever their
    // case; a firm without rows: its fixed part with an empty name, and the run goes on.
    void comparativi()
    {
        Cartella c;
        c.esegui(QStringLiteral("INSERT INTO QCOMPARATIVI_ACC VALUES (2, 'Silca', 'fraises', 'SL-2', 'M1', 'A1')"));
        c.esegui(QStringLiteral("INSERT INTO QCOMPARATIVI_ACC VALUES (2, 'Silca', 'FRAISES', 'SL-1', NULL, 'A2')"));
        c.esegui(QStringLiteral("INSERT INTO QCOMPARATIVI_ACC VALUES (2, 'Silca', 'PALPEURS', 'SL-3', 'M3', 'A3')"));
        c.pronta();
        auto s = nuova();
        qint16 pag = 48;
        StampaComparativi(*s, pag, 2, 2);
        QStringList t = testi(*s);
        QVERIFY(t.contains(QStringLiteral("6,44 SILCA **")));
        QVERIFY(t.contains(QStringLiteral("590,44 SILCA **")));
        QVERIFY(t.contains(QStringLiteral("194,44 MOD.")));
        QVERIFY(t.contains(QStringLiteral("389,44 REF.")));
        const QStringList corpo = t.mid(t.indexOf(t.filter(QStringLiteral(",1642 48")).first()) + 1);
        QStringList senzaX;
        for (const QString& v : corpo)
            senzaX << v.section(u',', 1);
        QCOMPARE(senzaX, (QStringList{"74 FRAISES", "124 SL-1", "124 A2", "144 SL-2", "144 M1", "144 A1",
                                      "194 PALPEURS", "244 SL-3", "244 M3", "244 A3"}));
        s = nuova();
        StampaComparativi(*s, pag, 3, 2);
        t = testi(*s);
        QVERIFY(t.contains(QStringLiteral("6,44  **")));
        QCOMPARE(t.filter(QStringLiteral(",1642 48")).size(), 1);
        QCOMPARE(righe(*s).count(QStringLiteral("EndPage()")), 0);
    }

    // The cutter index's first block: band, header row, a Null value, two brands and
    // three machines on three lines; the next article 72 below.
    void indiceFrese()
    {
        Cartella c;
        const QString r = QStringLiteral(
            "INSERT INTO QINDICEFRESE (TIPO_INDICE, IDTIPO_PARTE, TIPO_PARTE, TIPO_PARTEFRA, IMG_TIPO_PARTE, H_IMG_TIPO_PARTE, "
            "W_IMG_TIPO_PARTE, ART_PARTE, MODELLO, MARCA, DUPLICATRICE, ANGOLO, PIANO_PUNTA, N_TAGLIENTI, MAT_UTENSILE) VALUES "
            "(3, 3, 'FRESE', 'fraises à queue', 'TIPO3', 90, 140, %1, 'M1', %2, %3, 0, NULL, 12, 'HSS')");
        c.esegui(r.arg("'A1'", "'FIAT PROFESSIONAL'", "'ALFA'"));
        c.esegui(r.arg("'A1'", "'FIAT'", "'ALFA PLUS'"));
        c.esegui(r.arg("'A1'", "'FIAT'", "'BETA'"));
        c.esegui(r.arg("'A2'", "NULL", "'BETA'"));
        c.esegui(QStringLiteral("INSERT INTO QINDICEFRESE (TIPO_INDICE, IDTIPO_PARTE) VALUES (3, 1)"));
        c.pronta();
        auto s = nuova();
        qint16 pag = 40;
        StampaIndiceFrese(*s, pag);
        QCOMPARE(pag, qint16(40));
        const QStringList& l = righe(*s);
        QVERIFY(l.contains(QStringLiteral("Rectangle(0, 0, 1169, 42)")));
        const QStringList t = testi(*s);
        QVERIFY(t.contains(QStringLiteral("6,4 FRAISES À QUEUE")));
        // Values on the first line at 72 + 4: "-" for the zero angle and the Null point.
        QVERIFY(t.filter(QRegularExpression(QStringLiteral("^\\d+,76 -$"))).size() >= 2);
        QVERIFY(t.filter(QRegularExpression(QStringLiteral("^\\d+,76 12$"))).size() == 1);
        // Brands by equality: FIAT after FIAT PROFESSIONAL is written.
        QCOMPARE(t.filter(QRegularExpression(QStringLiteral(",(76|100|124) FIAT"))).size(), 2);
        QCOMPARE(t.filter(QRegularExpression(QStringLiteral(",(76|100|124) (ALFA|ALFA PLUS|BETA)$"))).size(), 3);
        // The second article starts 72 below the first, after a separator line.
        QVERIFY(l.contains(QStringLiteral("MoveTo(150, 144)")));
        QVERIFY(t.filter(QRegularExpression(QStringLiteral(",148 A2$"))).size() == 1);
        // The block's header row and its rules, the picture centred in column 1.
        QVERIFY(l.contains(QStringLiteral("MoveTo(150, 72)")));
        QVERIFY(t.contains(QStringLiteral("1094,1642 40")) || t.filter(QStringLiteral(",1642 40")).size() == 1);
        QVERIFY(l.filter(QStringLiteral("TIPO3.jpg")).size() == 1);
    }

    // The rows read ahead for a document's index sections: each asked for once, in the
    // sections' order, and handed over once; nothing for a section left unset.
    void letturaAnticipata()
    {
        Cartella c;
        c.esegui(QStringLiteral("INSERT INTO QGUIDAVEDOZEDADAA VALUES ('B2', 'G', 1, 'T')"));
        c.esegui(QStringLiteral("INSERT INTO QCOMPARATIVI_ACC VALUES (2, 'Silca', 'fraises', 'SL-2', 'M1', 'A1')"));
        c.pronta();
        clsDoc doc;
        for (TipoPagina t : {PaginaImmagine, PaginaIndiceFrese, PaginaIndiceCodici, PaginaIndiceGruppi,
                             PaginaComparativi2, PaginaComparativi3}) {
            clsPag p;
            p.PageType = t;
            doc.Pag.push_back(p);
        }
        SezioniIndice senzaFrese = sezioniPredefinite();
        senzaFrese.StampaIndiceFrese = nullptr;
        // The reading thread's connection never leaves it: only values are handed over.
        QStringList regoleRotte;
        std::mutex m;
        db::Database::setRuleHook([&](const QString& t) {
            const std::lock_guard<std::mutex> lock(m);
            regoleRotte << t;
        });
        const auto togli = qScopeGuard([] { db::Database::setRuleHook({}); });
        {
            LetturaIndici l(PercorsoDB, doc, senzaFrese);
            const QStringList sql = l.richieste();
            QCOMPARE(sql.size(), 4);
            QVERIFY(sql[0].startsWith(QStringLiteral("SELECT ART_PARTE FROM QGUIDAVEDOZEDADAA")));
            QVERIFY(sql[1].startsWith(QStringLiteral("SELECT GR_CHIAVEFRA FROM QGUIDAVEDOZEDADAA")));
            QVERIFY(sql[2].endsWith(QStringLiteral("IDDITTACOMP = 2")));
            QVERIFY(sql[3].endsWith(QStringLiteral("IDDITTACOMP = 3")));
            std::unique_ptr<RigheLette> rs;
            db::Fault guasto;
            QVERIFY(!l.prendi(QStringLiteral("SELECT * FROM QINDICEFRESE"), rs, guasto));
            QVERIFY(l.prendi(sql[0], rs, guasto));
            QVERIFY(rs && !rs->eof());
            QVERIFY(guasto.none());
            QCOMPARE(rs->value(0).toString(), QStringLiteral("B2"));
            QCOMPARE(rs->value(QStringLiteral("art_parte")).toString(), QStringLiteral("B2")); // any case
            QVERIFY(rs->value(QStringLiteral("MARCA")).isNull());                              // not there
            rs->moveNext();
            QVERIFY(rs->eof() && rs->value(0).isNull());
            QVERIFY(!l.prendi(sql[0], rs, guasto)); // once
            std::unique_ptr<RigheComparativi> lista;
            QVERIFY(!l.prendi(sql[1], lista)); // not a competitor list
            QVERIFY(l.prendi(sql[2], lista));
            QVERIFY(lista);
            QVERIFY(l.prendi(sql[3], lista));
            QVERIFY(lista);
        }
        const std::lock_guard<std::mutex> lock(m);
        QCOMPARE(regoleRotte, QStringList());
    }

    // The whole run of the index pages draws the same with its rows read ahead as the
    // sections do reading their own, a firm without rows included.
    void letturaAnticipataStessiDisegni()
    {
        Cartella c;
        for (const char* v : {"AB12", "ab7", "B3"})
            c.esegui(
                QStringLiteral("INSERT INTO QGUIDAVEDOZEDADAA VALUES ('%1', 'G%1', 1, 'T')").arg(QLatin1String(v)));
        c.esegui(QStringLiteral("INSERT INTO QCOMPARATIVI_ACC VALUES (2, 'Silca', 'fraises', 'SL-2', 'M1', 'A1')"));
        c.esegui(QStringLiteral("INSERT INTO QCOMPARATIVI_ACC VALUES (2, 'Silca', 'PALPEURS', 'SL-3', 'M3', 'A3')"));
        c.esegui(QStringLiteral("INSERT INTO QINDICEFRESE (TIPO_INDICE, IDTIPO_PARTE, TIPO_PARTEFRA, ART_PARTE, MARCA) "
                                "VALUES (3, 3, 'fraises', 'A1', 'FIAT')"));
        c.pronta();
        const TipoPagina tipi[] = {PaginaIndiceFrese, PaginaIndiceCodici, PaginaIndiceGruppi, PaginaComparativi2,
                                   PaginaComparativi3};
        // Through the run: the rows read ahead.
        auto corsa = nuova();
        for (TipoPagina t : tipi) {
            clsPag p;
            p.PageType = t;
            corsa->Documento.Pag.push_back(p);
        }
        corsa->FilePDF = c.dir.filePath(QStringLiteral("x.pdf"));
        QCOMPARE(corsa->CreaPDF(), EsitoStampa::Scritto);
        QVERIFY(!corsa->letturaIndici());
        // Each section on its own, as the run calls them.
        auto sola = nuova();
        qint16 pag = 1;
        pdfkit::PdfKit& pdf = sola->PDF();
        pdf.StartPage();
        StampaIndiceFrese(*sola, pag);
        pdf.EndPage();
        pdf.StartPage();
        StampaIndice(*sola, ++pag, QStringLiteral("ART_PARTE"), clsIndex(), 3);
        pdf.EndPage();
        pdf.StartPage();
        StampaIndice(*sola, ++pag, QStringLiteral("GR_CHIAVEFRA"), clsIndex(), 2);
        pdf.EndPage();
        pdf.StartPage();
        StampaComparativi(*sola, ++pag, 2, 2);
        pdf.EndPage();
        pdf.StartPage();
        StampaComparativi(*sola, ++pag, 3, 2);
        pdf.EndPage();
        const QStringList attesi = righe(*sola);
        QStringList tutte = righe(*corsa);
        const qsizetype primo = tutte.indexOf(QStringLiteral("StartPage()"));
        QVERIFY(primo >= 0);
        tutte = tutte.mid(primo, attesi.size());
        QCOMPARE(tutte, attesi);
        QVERIFY(testi(*sola).contains(QStringLiteral("6,44 SILCA **")));
        QVERIFY(testi(*sola).contains(QStringLiteral("6,44  **")));
    }

    // A section that reads its own rows (none were read ahead) on a catalogue another
    // program holds: it tells the run, which keeps the fault; a section that merely finds
    // no rows tells it nothing.
    void sezioneSenzaRighe_data()
    {
        QTest::addColumn<int>("sezione");
        QTest::newRow("cutter index") << 0;
        QTest::newRow("article index") << 1;
        QTest::newRow("key-group index") << 2;
        QTest::newRow("competitor list") << 3;
    }
    void sezioneSenzaRighe()
    {
        QFETCH(int, sezione);
        Cartella c;
        c.pronta();
        const auto disegna = [sezione](StampaAccessori& s) {
            qint16 pag = 40;
            switch (sezione) {
            case 0:
                StampaIndiceFrese(s, pag);
                break;
            case 1:
                StampaIndice(s, pag, QStringLiteral("ART_PARTE"), clsIndex(), 3);
                break;
            case 2:
                StampaIndice(s, pag, QStringLiteral("GR_CHIAVEFRA"), clsIndex(), 2);
                break;
            default:
                StampaComparativi(s, pag, 2, 2);
                break;
            }
        };
        auto s = nuova();
        disegna(*s);
        QVERIFY(s->guastoFile().none());
        {
            BloccoEsterno blocco(PercorsoDB);
            QVERIFY(blocco.attivo());
            disegna(*s);
        }
        QCOMPARE(int(s->guastoFile().kind), int(db::ErrorKind::Busy));
    }

    void indiceFreseVuoto()
    {
        Cartella c;
        c.pronta();
        auto s = nuova();
        qint16 pag = 41;
        StampaIndiceFrese(*s, pag);
        QCOMPARE(pag, qint16(41));
        QCOMPARE(righe(*s).first(), QStringLiteral("MoveTo(0, 1)"));
        QCOMPARE(testi(*s).filter(QStringLiteral(",1642 41")).size(), 1);
    }
};

QTEST_MAIN(TestIndici)
#include "test_indici.moc"
