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

QString SqlAltriUsi(int pagina)
{
    return QStringLiteral("SELECT DISTINCT IDMODAUTO, PROFILO FROM QGuidaAuto WHERE (PPAGINA = %1) "
                          "AND (IDUTILIZZO <> 2) ORDER BY IDMODAUTO, PROFILO")
        .arg(pagina);
}

QString SqlComparativiGuida(const QStringList& profili)
{
    QStringList letterali;
    for (const QString& p : profili)
        letterali << db::sqlText(p);
    return QStringLiteral("SELECT DISTINCT PROFILO, IDTRANSPONDER, IDDITTA_COMP, COMPARATIVO FROM QGuidaAuto_Comp "
                          "WHERE ((IDDITTA_COMP = 2) OR (IDDITTA_COMP = 6)) AND (PROFILO IN (%1)) "
                          "ORDER BY PROFILO, IDTRANSPONDER, IDDITTA_COMP, COMPARATIVO")
        .arg(letterali.join(QStringLiteral(", ")));
}

} // namespace generator
