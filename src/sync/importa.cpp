#include "sync/importa.h"

#include "platform/files.h"
#include "sync/protocollo.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace sinc {

namespace {

// The key value of a table other than FOTOCOPY: a number, written back as a literal.
bool chiaveNumerica(const QString& testo, double* valore)
{
    const QString t = testo.trimmed();
    if (t.isEmpty() || t.size() > 40)
        return false;
    for (QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E') || c.unicode() > 127)
            return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return false;
    *valore = d;
    return true;
}

QString letteraleNumero(double d) { return QString::number(d, 'g', 17); }

// The registered table's name as stored, when it is registered in TABELLE and exists.
QString tabellaRegistrata(db::Database& db, const QString& tabella)
{
    if (tabella.isEmpty())
        return QString();
    auto rs = db.openRecordset(QStringLiteral("SELECT TABELLA FROM TABELLE WHERE TABELLA = ") + db::sqlText(tabella),
                               db::dbOpenSnapshot);
    if (!rs || rs->eof())
        return QString();
    const auto def = db.tableDef(tabella);
    return def ? def->name : QString();
}

// One pair of a row: the text before its first "=" and the rest.
struct Coppia {
    QString nome;
    QString valore;
    bool valida = false;
};

Coppia coppia(QStringView testo)
{
    Coppia c;
    const qsizetype uguale = testo.indexOf(u'=');
    if (uguale < 0)
        return c;
    c.nome = testo.left(uguale).toString();
    c.valore = testo.mid(uguale + 1).toString();
    c.valida = true;
    return c;
}

// The value a pair stores in a field of type `tipo`; an invalid QVariant means "leave
// the field as it is".
QVariant valorePerCampo(int tipo, const QString& valore)
{
    switch (tipo) {
    case db::dbBoolean:
        return QVariant(leggiSiNo(valore));
    case db::dbLong:
        if (valore.isEmpty())
            return QVariant();
        return QVariant(valore);
    case db::dbDate:
        return QVariant(leggiDataRiga(valore));
    default:
        return QVariant(valore);
    }
}

} // namespace

int ImportaRighe(db::Database& db, const QString& tabellaRichiesta, QString& pagina)
{
    const int flag = leggiFlag(pagina);
    const qsizetype primaRiga = pagina.indexOf(QLatin1String("\r\n"));
    if (primaRiga < 0) {
        pagina.clear();
        return 0;
    }
    const QString tabella = tabellaRegistrata(db, tabellaRichiesta);
    if (tabella.isEmpty()) {
        pagina.clear();
        return flag;
    }
    const bool fotocopy = tabella.compare(QLatin1String("FOTOCOPY"), Qt::CaseInsensitive) == 0;

    // The rows of the page, up to the last CR LF; what follows it is no row.
    struct Riga {
        QString chiaveNome;
        QString chiaveValore;
        double chiave = 0;
        QStringView coppie;
    };
    QVector<Riga> righe;
    const QStringView testo(pagina);
    qsizetype pos = primaRiga + 2;
    QSet<double> chiavi;
    QString nomeChiave; // the key column named by the first row with a valid key
    while (pos < testo.size()) {
        const qsizetype fine = testo.indexOf(QLatin1String("\r\n"), pos);
        if (fine < 0)
            break;
        const QStringView riga = testo.mid(pos, fine - pos);
        pos = fine + 2;
        const qsizetype barra = riga.indexOf(u'|');
        if (barra < 0)
            continue; // no complete pair, no key
        const Coppia k = coppia(riga.left(barra));
        if (!k.valida)
            continue;
        Riga r;
        r.chiaveNome = k.nome;
        r.chiaveValore = k.valore;
        r.coppie = riga;
        if (!fotocopy) {
            if (!chiaveNumerica(k.valore, &r.chiave))
                continue;
            chiavi.insert(r.chiave);
        }
        if (nomeChiave.isEmpty())
            nomeChiave = k.nome;
        righe.push_back(r);
    }

    const auto def = db.tableDef(tabella);
    if (!def) {
        pagina.clear();
        return flag;
    }

    // The stored rows the page names, looked up once for the whole page by key column.
    // A row whose key column differs from the others' is looked up on its own.
    const db::FieldDef* campoChiave = nomeChiave.isEmpty() ? nullptr : def->field(nomeChiave);
    QString fonte = QStringLiteral("SELECT * FROM [%1]").arg(def->name);
    if (fotocopy || !campoChiave || chiavi.isEmpty()) {
        fonte += QStringLiteral(" WHERE 1 = 0");
    } else if (chiavi.size() <= 200) {
        QStringList lista;
        lista.reserve(chiavi.size());
        for (double k : std::as_const(chiavi))
            lista << letteraleNumero(k);
        fonte += QStringLiteral(" WHERE [%1] IN (%2)").arg(campoChiave->name, lista.join(u','));
    } else {
        // A long page: the range of its keys (a statement of thousands of keys costs more
        // to read than the rows it would spare); rows of the range the page does not name
        // are left aside below.
        const auto [minimo, massimo] = std::minmax_element(chiavi.cbegin(), chiavi.cend());
        fonte += QStringLiteral(" WHERE [%1] BETWEEN %2 AND %3")
                     .arg(campoChiave->name, letteraleNumero(*minimo), letteraleNumero(*massimo));
    }

    const bool transazione = db.beginTrans();
    auto rs = db.openRecordset(fonte, db::dbOpenDynaset);
    if (!rs) {
        if (transazione)
            db.rollback();
        pagina.clear();
        return flag;
    }
    QHash<double, QByteArray> trovate;
    const int indiceChiave = campoChiave ? rs->fieldIndex(campoChiave->name) : -1;
    if (indiceChiave >= 0) {
        for (bool ok = rs->moveFirst(); ok && !rs->eof(); ok = rs->moveNext()) {
            const double k = rs->value(indiceChiave).toDouble();
            if (chiavi.contains(k) && !trovate.contains(k))
                trovate.insert(k, rs->bookmark());
        }
    }
    QVector<int> tipi(rs->fieldCount());
    QVector<int> misure(rs->fieldCount()); // text fields: their size
    for (int i = 0; i < tipi.size(); ++i) {
        tipi[i] = rs->fieldType(i);
        if (const db::FieldDef* f = def->field(rs->fieldName(i)); f && f->type == db::dbText)
            misure[i] = f->size > 0 ? f->size : 255;
    }

    for (const Riga& r : std::as_const(righe)) {
        const int campoRiga = rs->fieldIndex(r.chiaveNome);
        if (campoRiga < 0)
            continue; // the key names no local field
        bool modifica = false;
        if (!fotocopy) {
            if (campoRiga == indiceChiave) {
                const auto it = trovate.constFind(r.chiave);
                if (it != trovate.constEnd() && rs->setBookmark(it.value()))
                    modifica = true;
            } else {
                // A key column other than the page's: looked up alone.
                auto una = db.openRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = %3")
                                                .arg(def->name, rs->fieldName(campoRiga), letteraleNumero(r.chiave)),
                                            db::dbOpenDynaset);
                if (!una)
                    continue;
                if (!una->eof()) {
                    // Stored through its own set; the page's set does not show it.
                    if (!una->edit())
                        continue;
                    QStringView resto = r.coppie;
                    for (qsizetype b = resto.indexOf(u'|'); b >= 0; b = resto.indexOf(u'|')) {
                        const Coppia c = coppia(resto.left(b));
                        resto = resto.mid(b + 1);
                        if (!c.valida)
                            continue;
                        const int f = una->fieldIndex(c.nome);
                        const db::FieldDef* fd = def->field(c.nome);
                        if (f < 0 || (fd && fd->type == db::dbText && c.valore.size() > (fd->size > 0 ? fd->size : 255)))
                            continue;
                        const QVariant v = valorePerCampo(una->fieldType(f), c.valore);
                        if (v.isValid())
                            una->setValue(f, v);
                    }
                    if (!una->update())
                        una->cancelUpdate();
                    continue;
                }
            }
        }
        if (modifica ? !rs->edit() : !rs->addNew())
            continue;
        QStringView resto = r.coppie;
        for (qsizetype b = resto.indexOf(u'|'); b >= 0; b = resto.indexOf(u'|')) {
            const Coppia c = coppia(resto.left(b));
            resto = resto.mid(b + 1);
            if (!c.valida)
                continue;
            const int f = rs->fieldIndex(c.nome);
            if (f < 0)
                continue;
            if (misure[f] > 0 && c.valore.size() > misure[f])
                continue; // too long for its field: the field keeps its value
            const QVariant v = valorePerCampo(tipi[f], c.valore);
            if (v.isValid())
                rs->setValue(f, v); // a value the field cannot hold leaves it as it was
        }
        // One statement per row: a row that cannot be saved fails alone.
        if (!rs->update()) {
            rs->cancelUpdate();
            continue;
        }
        if (!modifica && !fotocopy && campoRiga == indiceChiave && !trovate.contains(r.chiave)) {
            // A later row of the page with the same key edits this one.
            const QByteArray bm = rs->lastModified();
            if (!bm.isEmpty())
                trovate.insert(r.chiave, bm);
        }
    }
    rs->close();
    if (transazione && !db.commitTrans())
        db.rollback();
    pagina.clear();
    return flag;
}

void AggiornaDataTabella(db::Database& db, const QString& tabellaRichiesta)
{
    auto riga = db.openRecordset(QStringLiteral("SELECT * FROM TABELLE WHERE TABELLA = ") + db::sqlText(tabellaRichiesta),
                                 db::dbOpenDynaset);
    if (!riga || riga->eof())
        return;
    const auto def = db.tableDef(riga->value(QStringLiteral("TABELLA")).toString());
    if (!def || !def->field(QStringLiteral("DATAMOD")))
        return;
    auto massimo =
        db.openRecordset(QStringLiteral("SELECT Max(DATAMOD) AS MAXDATAMOD FROM [%1]").arg(def->name), db::dbOpenSnapshot);
    if (!massimo || massimo->eof())
        return;
    const QVariant m = massimo->value(0);
    if (m.isNull() || !m.isValid())
        return;
    if (riga->edit()) {
        if (!riga->setValue(QStringLiteral("DATAMOD"), m) || !riga->update())
            riga->cancelUpdate();
    }
}

void EliminaFile(const QString& percorso)
{
    const QString p = files::below(percorso);
    if (QFileInfo(p).isFile())
        QFile::remove(p);
}

namespace {

// The picture of a name from the data, below `cartella`; nothing for a name that would
// leave the folder.
void eliminaImmagine(const char* cartella, const QString& nome)
{
    if (!files::isSafeName(nome + QStringLiteral(".JPG")) || nome.contains(QLatin1String("..")) || nome.contains(u':'))
        return;
    EliminaFile(QString::fromLatin1(cartella) + nome + QStringLiteral(".JPG"));
}

qint64 conta(db::Database& db, const QString& sql)
{
    auto rs = db.openRecordset(sql, db::dbOpenSnapshot);
    if (!rs || rs->eof())
        return -1;
    return rs->value(0).toLongLong();
}

} // namespace

void ApplicaEliminazioni(db::Database& db)
{
    struct Voce {
        QString tabella;
        QString campo;
        QVariant id;
    };
    QVector<Voce> voci;
    {
        auto rs = db.openRecordset(QStringLiteral("ELIMINATI"), db::dbOpenTable);
        if (!rs)
            return;
        for (bool ok = rs->moveFirst(); ok && !rs->eof(); ok = rs->moveNext())
            voci.push_back({rs->value(QStringLiteral("TABELLA")).toString(), rs->value(QStringLiteral("NOMECAMPO")).toString(),
                            rs->value(QStringLiteral("ID"))});
    }
    for (const Voce& v : std::as_const(voci)) {
        const QString tabella = tabellaRegistrata(db, v.tabella);
        if (tabella.isEmpty())
            continue;
        const auto def = db.tableDef(tabella);
        const db::FieldDef* campo = def ? def->field(v.campo) : nullptr;
        double id = 0;
        if (!campo || v.id.isNull() || !chiaveNumerica(v.id.toString(), &id))
            continue;
        const QString dove = QStringLiteral(" WHERE [%1] = %2").arg(campo->name, letteraleNumero(id));
        if (v.tabella == QLatin1String("CORRISPONDENZE")) {
            // The front picture and its thumbnail go only when no other row uses them.
            auto rs = db.openRecordset(QStringLiteral("SELECT FRONTALE FROM CORRISPONDENZE") + dove, db::dbOpenSnapshot);
            if (rs && !rs->eof() && !rs->value(0).isNull()) {
                const QVariant fr = rs->value(0);
                double frontale = 0;
                if (chiaveNumerica(fr.toString(), &frontale)) {
                    const qint64 n = conta(db, QStringLiteral("SELECT Count(*) FROM CORRISPONDENZE WHERE FRONTALE = ")
                                                   + letteraleNumero(frontale));
                    if (n == 1) {
                        const QString nome = fr.toString();
                        eliminaImmagine("\\IMG\\FRONT\\", nome);
                        eliminaImmagine("\\IMG\\THUMB\\", nome);
                    }
                }
            }
        } else if (v.tabella == QLatin1String("PROFILI")) {
            auto rs = db.openRecordset(QStringLiteral("SELECT PROFILO FROM PROFILI") + dove, db::dbOpenSnapshot);
            if (rs && !rs->eof() && !rs->value(0).isNull()) {
                const QString profilo = rs->value(0).toString();
                // The profile picture stays while another profile carries the same code.
                const qint64 n = conta(db, QStringLiteral("SELECT Count(*) FROM PROFILI WHERE PROFILO = ") + db::sqlText(profilo));
                if (n == 1)
                    eliminaImmagine("\\IMG\\PROFILI\\", profilo);
            }
        }
        db.execute(QStringLiteral("DELETE FROM [%1]").arg(def->name) + dove);
    }
    db.execute(QStringLiteral("DELETE FROM ELIMINATI"));
}

bool CompattaDatabase(db::Database& db)
{
    EliminaFile(QStringLiteral("\\DB\\DBAux.XDB"));
    return db.compactInPlace();
}

} // namespace sinc
