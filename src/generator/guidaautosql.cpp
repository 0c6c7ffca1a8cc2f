#include "generator/guidaautosql.h"

#include "generator/primitives.h"
#include "platform/engine.h"

#include <QStringList>

namespace generator {

std::array<int, 15> ColonneGuidaCalcolate()
{
    std::array<int, 15> c{};
    const int mm[] = {27, 39, 55, 68, 78, 88, 98};
    for (int i = 1; i <= 7; ++i)
        c[std::size_t(i)] = arrotonda(mm[i - 1] * kUnitaPerMm);
    for (int i = 8; i <= 12; ++i)
        c[std::size_t(i)] = arrotonda(((kLarghezzaPagina - c[7]) - 36 * kUnitaPerMm) / 5 * (i - 7) + c[7]);
    c[13] = arrotonda(16 * kUnitaPerMm + c[12]);
    c[14] = arrotonda(kLarghezzaPagina);
    return c;
}

std::vector<LimiteMarca> LimitiMarche(const std::vector<VoceMarcheGuida>& elenco, bool primaSullaPrecedente,
                                      bool ultimaSullaSeguente)
{
    std::vector<LimiteMarca> limiti;
    if (elenco.empty())
        return limiti;
    const QString sotto = QStringLiteral("_");
    QString marca = elenco.front().marca;
    QString da = primaSullaPrecedente ? elenco.front().modello : sotto;
    QString ultimoModello;
    for (const VoceMarcheGuida& v : elenco) {
        if (v.marca != marca) {
            limiti.push_back({marca, da, std::nullopt});
            marca = v.marca;
            da = sotto;
        }
        ultimoModello = v.modello;
    }
    limiti.push_back({marca, da, ultimaSullaSeguente ? std::optional<QString>(ultimoModello) : std::nullopt});
    return limiti;
}

QString SqlMarcheGuida(int pagina)
{
    return QStringLiteral("SELECT DISTINCT IDMARCAAUTO, MARCAAUTO, MODAUTO FROM QGuidaAuto_OLD "
                          "WHERE (PPAGINA = %1) AND (IDUTILIZZO = 2) ORDER BY IDMARCAAUTO, MARCAAUTO, MODAUTO")
        .arg(pagina);
}

QString SqlMarcaIdSuPagina(qint32 idMarca, int pagina)
{
    return QStringLiteral("SELECT TOP 1 IDMARCAAUTO FROM QGuidaAuto_OLD "
                          "WHERE (IDMARCAAUTO = %1) AND (PPAGINA = %2) AND (IDUTILIZZO = 2)")
        .arg(idMarca)
        .arg(pagina);
}

QString SqlMarcaNomeSuPagina(const QString& marca, int pagina)
{
    return QStringLiteral("SELECT TOP 1 MARCAAUTO FROM QGuidaAuto_OLD "
                          "WHERE (PPAGINA = %1) AND (IDUTILIZZO = 2) AND (MARCAAUTO = %2)")
        .arg(pagina)
        .arg(db::sqlText(marca));
}

QString SqlSelezioneGuida(int categoria, int pagina, const std::vector<LimiteMarca>& limiti)
{
    QStringList clausole;
    for (const LimiteMarca& l : limiti) {
        QString c = QStringLiteral("((MARCAAUTO = %1) AND (MODAUTO >= %2)").arg(db::sqlText(l.marca), db::sqlText(l.da));
        if (l.a)
            c += QStringLiteral(" AND (MODAUTO <= %1)").arg(db::sqlText(*l.a));
        clausole << c + u')';
    }
    QString altre;
    if (!clausole.isEmpty())
        altre = QStringLiteral(" OR ((PPAGINA = 0) AND (%1))").arg(clausole.join(QStringLiteral(" OR ")));
    return QStringLiteral("SELECT * FROM QGuidaAuto WHERE (IDCATEGORIACAT = %1) AND (IDUTILIZZO = 2) "
                          "AND ((PPAGINA = %2)%3) ORDER BY MARCAAUTO, MODAUTO, ANNODA, ANNOA, PROFILO, IDUTILIZZO")
        .arg(categoria)
        .arg(pagina)
        .arg(altre);
}

QString SqlAltroUso(int pagina, const QString& profilo, qint32 idModello)
{
    return QStringLiteral("SELECT TOP 1 PROFILO FROM QGuidaAuto WHERE (PPAGINA = %1) AND (IDUTILIZZO <> 2) "
                          "AND (PROFILO <> %2) AND (IDMODAUTO = %3)")
        .arg(pagina)
        .arg(db::sqlText(profilo))
        .arg(idModello);
}

QString SqlComparativoGuida(const QString& profilo, qint32 idTransponder, int ditta)
{
    return QStringLiteral("SELECT TOP 1 COMPARATIVO FROM QGuidaAuto_Comp WHERE (PROFILO = %1) "
                          "AND (IDTRANSPONDER = %2) AND (IDDITTA_COMP = %3)")
        .arg(db::sqlText(profilo))
        .arg(idTransponder)
        .arg(ditta);
}

} // namespace generator
