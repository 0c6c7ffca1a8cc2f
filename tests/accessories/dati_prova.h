#pragma once
// The accessory rows most accessory tests share (see catalogo_acc.h).
//
// Categories 1 (by vehicle make), 2, 3 (no rows) and 5 (generic). Machines ALFA, BETA,
// GAMMA. Category 1: P1 of lock brand "zeta" (stored in small letters) for make ARIETE,
// P2 of ALBA for make BORA. Category 2: C1 of ALBA with system STANDARD, C2 of ALBA with
// ALTA, C3 of CORVO with no system. Key groups 1 and 3 and "none" (2); kits 1 to 4 and
// the generic kit 8; competitor codes OR-1 (article A001) and o'b (A002).

#include "catalogo_acc.h"

struct IdProva {
    int alfa, beta, gamma;
};

inline IdProva riempiProva(CatalogoAcc& c)
{
    c.categoria(1, QStringLiteral("AUTO"));
    c.categoria(2, QStringLiteral("CYLINDRES"));
    c.categoria(3, QStringLiteral("COFFRES"));
    c.categoria(5, QStringLiteral("GÉNÉRIQUES"));
    IdProva id;
    id.alfa = c.duplicatrice(QStringLiteral("ALFA"), QStringLiteral("DUPA"));
    id.beta = c.duplicatrice(QStringLiteral("BETA"), QStringLiteral("DUPB"));
    id.gamma = c.duplicatrice(QStringLiteral("GAMMA"), QStringLiteral("DUPG"));
    c.gruppo(1, QStringLiteral("CLÉS PLATES"), QStringLiteral("GRC1"), 139, 120);
    c.gruppo(2, QStringLiteral("-"), QString(), 0, 0);
    c.gruppo(3, QStringLiteral("CLÉS LASER"), QStringLiteral("GRC3"), 139, 200);
    c.kit(1, QStringLiteral("KIT1"), 440, 100, QStringLiteral("A001"));
    c.kit(2, QStringLiteral("KIT2"), 440, 80, QStringLiteral("A002"));
    c.kit(3, QStringLiteral("KIT3"), 440, 60);
    c.kit(4, QStringLiteral("KIT4"), 440, 90);
    c.kit(8, QStringLiteral("KIT8"), 440, 150, QStringLiteral("G008"));

    const int p1 = c.serie(QStringLiteral("P1"), 11, QStringLiteral("zeta"), QString(), QStringLiteral("ARIETE"));
    const int p2 = c.serie(QStringLiteral("P2"), 12, QStringLiteral("ALBA"), QString(), QStringLiteral("BORA"));
    const int c1 = c.serie(QStringLiteral("C1"), 21, QStringLiteral("ALBA"), QStringLiteral("STANDARD"));
    const int c2 = c.serie(QStringLiteral("C2"), 22, QStringLiteral("ALBA"), QStringLiteral("ALTA"));
    const int c3 = c.serie(QStringLiteral("C3"), 23, QStringLiteral("CORVO"));

    const int o1 = c.opzione(1, 3, 1);
    const int o2 = c.opzione(2, 1, 2);
    const int o3 = c.opzione(2, 1, 3);
    const int o4 = c.opzione(2, 2, 4);
    const int o5 = c.opzione(5, 2, 8);
    c.adatta(o1, p1, id.alfa);
    c.adatta(o1, p2, id.alfa);
    c.adatta(o1, p2, id.beta);
    c.adatta(o2, c1, id.alfa);
    c.adatta(o3, c1, id.alfa);
    c.adatta(o2, c2, id.beta);
    c.adatta(o4, c3, id.gamma);
    c.generico(o5, id.alfa);
    c.generico(o5, id.beta);
    c.comparativoParte(QStringLiteral("OR-1"), QStringLiteral("A001"));
    c.comparativoParte(QStringLiteral("o'b"), QStringLiteral("A002"));
    return id;
}
