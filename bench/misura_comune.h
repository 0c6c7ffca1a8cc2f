#pragma once
// The line the benchmarks print after their runs: what the largest statement made
// SQLite do, against what one may (platform/engine_misura.h).

#include "platform/engine_misura.h"

#include <cstdio>

inline void stampaIstruzionePiuGrande()
{
    const db::StatementBudget picco = db::statementWorkPeak();
    const db::StatementBudget limite = db::statementBudget();
    std::printf("largest statement: %.1f MB of SQLite's memory (limit %lld MB), %.1f million steps (limit for "
                "unattended ones %lld million)\n",
                picco.memory / 1048576.0, static_cast<long long>(limite.memory >> 20), picco.steps / 1e6,
                static_cast<long long>(limite.steps / 1000000));
}
