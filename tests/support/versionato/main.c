/* A program that an update installs in tests: it carries a file version of its own
   (2.5.0.7) inside the file, as every program of the build does, and says so when run. */
#include <stdio.h>

int main(void)
{
    puts("versionato 2.5.7");
    return 0;
}
