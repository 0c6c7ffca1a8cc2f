/* Another program on a database, for tests of locks between processes.
 *
 * tieniblocco FILE: opens the file, takes an exclusive lock (no other connection may
 * read or write), says "bloccato" on its output and keeps the lock until its input
 * closes or a minute has passed.
 *
 * tieniblocco --esegui FILE: opens the file and runs each line of its input as one
 * statement, without waiting for any lock, answering each with a line: "ok", or
 * "rifiutata CODE" (SQLite's extended result code). Ends when its input closes. */
#include <sqlite3.h>

#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static int esegui(const char* file)
{
    sqlite3* db = NULL;
    if (sqlite3_open_v2(file, &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK)
        return 2;
    sqlite3_extended_result_codes(db, 1);
    printf("pronto\n");
    fflush(stdout);
    char riga[4096];
    while (fgets(riga, sizeof riga, stdin)) {
        const int rc = sqlite3_exec(db, riga, NULL, NULL, NULL);
        if (rc == SQLITE_OK)
            printf("ok\n");
        else
            printf("rifiutata %d\n", sqlite3_extended_errcode(db));
        fflush(stdout);
    }
    sqlite3_close(db);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && strcmp(argv[1], "--esegui") == 0)
        return esegui(argv[2]);
    sqlite3* db = NULL;
    if (argc != 2 || sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, NULL) != SQLITE_OK)
        return 2;
    if (sqlite3_exec(db, "BEGIN EXCLUSIVE", NULL, NULL, NULL) != SQLITE_OK)
        return 3;
    printf("bloccato\n");
    fflush(stdout);
    struct pollfd in = {0, POLLIN, 0};
    char c;
    while (poll(&in, 1, 60000) > 0 && read(0, &c, 1) > 0) {
    }
    sqlite3_exec(db, "ROLLBACK", NULL, NULL, NULL);
    sqlite3_close(db);
    return 0;
}
