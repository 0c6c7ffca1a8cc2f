#pragma once
// A program folder for the personal-list tests: a catalogue database with the
// catalogue's tables and of its saved queries only QLISTA, the one the list reads,
// profile pictures drawn with QImage, and the run-wide paths pointed at it.

#include "core/modulomain.h"
#include "core/schema.h"
#include "core/shippedqueries.h"
#include "platform/engine.h"
#include "platform/shell.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class ListaProva {
public:
    explicit ListaProva(bool lettorePdf = true)
    {
        cartella = dir.path();
        for (const char* sotto : {"DB", "Img/Thumb", "Img/Front", "Img/Profili", "IMMAGINI", "STAMPE"})
            QDir(cartella).mkpath(QLatin1String(sotto));
        shell::setPdfReaderOverride(lettorePdf ? QStringLiteral("/usr/bin/lettore-pdf") : QString());
        ImpostaPercorsi(cartella);
        auto creato = db::Database::create(PercorsoDB);
        if (!creato.ok())
            qFatal("fixture: %s", qPrintable(creato.fault().text));
        db = std::move(creato).value();
        // The catalogue's own tables, and of its saved queries the one the list reads
        // (the tests put their own stand-ins for the others).
        if (const db::Esito<void> tabelle = schema::CreaTabelle(*db); !tabelle.ok())
            qFatal("fixture: %s", qPrintable(tabelle.fault().text));
        for (const QuerySpedita& q : QuerySpedite())
            if (q.nome == QLatin1String("QLISTA") && !db->createQueryDef(q.nome, q.sql))
                qFatal("fixture: %s", qPrintable(db->lastError()));
    }
    ~ListaProva()
    {
        db.reset();
        ChiudiDati();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void esegui(const QString& sql)
    {
        if (!db->execute(sql))
            qFatal("fixture: %s\n%s", qPrintable(db->lastError()), qPrintable(sql));
    }

    // A category: its base-language name orders the list, the French one is shown.
    void categoria(int id, const QString& nome, const QString& nomeFra)
    {
        esegui(QStringLiteral("INSERT INTO CATEGORIECAT ( IDCATEGORIACAT, CATEGORIACAT, CATEGORIACATFRA, ORDINE ) "
                              "VALUES ( %1, %2, %3, %1 )")
                   .arg(id)
                   .arg(db::sqlText(nome), db::sqlText(nomeFra)));
    }

    // An entry of the list as the search window adds it: no hook number, not ticked.
    void voce(const QString& profilo, const QString& marca, int categoria)
    {
        esegui(
            QStringLiteral("INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT, SELEZIONATO ) VALUES ( %1, %2, %3, 0 )")
                .arg(db::sqlText(profilo), db::sqlText(marca))
                .arg(categoria));
    }

    // A profile picture of its own size, in a colour of its own.
    void immagine(const QString& nome, int w, int h, const QString& cartellaRel = QStringLiteral("Img/Profili"))
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(235, 235, 235));
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(150, 120, 40));
        p.setPen(QPen(QColor(90, 70, 20), qMax(1, h / 40)));
        // A key blank: a bow at the left, a blade with a few cuts to the right.
        p.drawEllipse(QRectF(w * 0.03, h * 0.15, h * 0.7, h * 0.7));
        QPolygonF lama;
        lama << QPointF(h * 0.7, h * 0.4) << QPointF(w * 0.95, h * 0.4) << QPointF(w * 0.98, h * 0.5)
             << QPointF(w * 0.95, h * 0.6);
        for (int i = 6; i >= 1; --i)
            lama << QPointF(h * 0.7 + (w * 0.95 - h * 0.7) * i / 7.0, h * (i % 2 ? 0.62 : 0.7));
        lama << QPointF(h * 0.7, h * 0.6);
        p.drawPolygon(lama);
        p.end();
        if (!img.save(cartella + QLatin1Char('/') + cartellaRel + QLatin1Char('/') + nome, "JPG"))
            qFatal("fixture: picture %s", qPrintable(nome));
    }

    // Reads one value of LISTA by profile code.
    QVariant valore(const QString& profilo, const QString& campo)
    {
        const auto rs = db->openRecordset(
            QStringLiteral("SELECT %1 FROM LISTA WHERE PROFILO = %2").arg(campo, db::sqlText(profilo)),
            db::dbOpenSnapshot);
        if (!rs || rs->eof())
            return QStringLiteral("<missing>");
        return rs->value(0);
    }

    int conta(const QString& condizione = QString())
    {
        const auto rs = db->openRecordset(QStringLiteral("SELECT PROFILO FROM LISTA")
                                              + (condizione.isEmpty() ? QString()
                                                                      : QStringLiteral(" WHERE ") + condizione),
                                          db::dbOpenSnapshot);
        if (!rs)
            return -1;
        if (!rs->eof())
            rs->moveLast();
        return rs->recordCount();
    }

    QTemporaryDir dir;
    QString cartella;
    std::unique_ptr<db::Database> db;
};
