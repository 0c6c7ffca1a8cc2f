/* Holds a write lock on a database for another process's tests: opens the file,
 * takes an exclusive lock (no other connection may read or write), says "bloccato"
 * on its output and keeps the lock until its input closes or a minute has passed. */
#include <sqlite3.h>

#include <poll.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv)
{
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
