// The generator's trace of skipped steps: silent unless asked for; when asked for, each
// cover a category lacks is named in it, one line each, and the covers drawn are not.

#include "core/modulomain.h"
#include "generator/generazione.h"
#include "platform/pdfkit_recording.h"
#include "support/traccia.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class TestTraccia : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Category 5 has its first and third covers (CATEGORIA_5.JPG, CATEGORIA_5_2.JPG);
    // the other nine are skipped.
    void saltaPassi()
    {
        auto kit = std::make_unique<pdfkit::RecordingPdfKit>();
        pdfkit::RecordingPdfKit* k = kit.get();
        generator::Generazione g(std::move(kit));
        k->BeginDoc(m_dir.filePath(QStringLiteral("STAMPE/x.pdf")), 0);
        const qint16 prima = g.NumPagina;
        generator::StampaCopertineCategoria(g, QStringLiteral("5"));
        QCOMPARE(g.NumPagina, qint16(prima + 2));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char* d : {"DB", "STAMPE", "IMMAGINI"})
            QVERIFY(QDir(m_dir.path()).mkpath(QString::fromLatin1(d)));
        ImpostaPercorsi(m_dir.path());
        QImage img(115, 165, QImage::Format_RGB32);
        img.fill(Qt::gray);
        for (const char* nome : {"CATEGORIA_5.JPG", "CATEGORIA_5_2.JPG"})
            QVERIFY(img.save(m_dir.filePath(QStringLiteral("IMMAGINI/") + QLatin1String(nome)), "JPEG"));
    }

    void spentaSenzaRichiesta()
    {
        verificaTracciaSpenta([this] { saltaPassi(); });
    }

    void ogniPassoSaltato()
    {
        RaccoltaTraccia traccia;
        RaccoltaTraccia::accendi();
        saltaPassi();
        const QStringList r = traccia.di("vo.generator");
        QCOMPARE(r.size(), 9);
        QCOMPARE(r.filter(QStringLiteral("CATEGORIA_5_1.JPG")).size(), 1);
        QCOMPARE(r.filter(QStringLiteral("CATEGORIA_5_10.JPG")).size(), 1);
        QVERIFY(r.filter(QStringLiteral("CATEGORIA_5.JPG")).isEmpty());
        QVERIFY(r.filter(QStringLiteral("CATEGORIA_5_2.JPG")).isEmpty());
    }
};

QTEST_MAIN(TestTraccia)
#include "test_traccia.moc"
