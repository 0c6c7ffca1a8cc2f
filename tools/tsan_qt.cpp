// ThreadSanitizer's last word on a report, in every program of a ThreadSanitizer build
// (tools/sanitize.sh --thread; cmake/Vostrel.cmake adds this file to each program of such
// a build and to no other): a race both of whose accesses Qt's own code made is Qt's own
// and is left out; every other report goes on as the runtime made it.
//
// Qt is not built with ThreadSanitizer. Of its code the tool sees only the calls into its
// interceptors (malloc and free, new and delete, memcpy and memmove, the pthread calls),
// and none of the locks with which Qt hands memory from one of its threads to another:
// QMutex, QSemaphore and QThreadPool's queue wait on futexes directly. So the work that
// Qt's thread pool does for QImage and QPainter (a picture converted or scaled in slices
// on the pool's threads while the calling thread waits) reads as raced: a block that Qt
// allocated or filled on the calling thread, copied or freed by Qt on a pool thread, and
// the pool's own bookkeeping shared by the threads that call it.
//
// tools/tsan.supp cannot say that. A suppression matches one frame of either stack (or
// the top frame of either, or the library that calls an interceptor), so a line naming Qt
// also hides a race whose other access is ours: our buffer copied by Qt while a thread of
// ours writes it, a QList that Qt's code grows on one thread while another reads it. And
// the frames of Qt's side name little more than the library: Debian's Qt carries no
// symbols for its internal functions.
//
// The rule here, read from the report's two accesses: each was made by the code of a Qt
// library (or of GLib, Qt's event dispatcher), that is the first frame of its stack
// outside the sanitizer's runtime lies in one. A race with an access made by our code is
// reported whatever Qt's code did on the other side (tests/platform/gara_piantata.cpp
// plants such races and checks that they are reported). When the tool could not restore
// the stack of one access, the report is left out only if the other access was made on a
// thread where nothing but Qt's code runs (a pool thread: no frame outside Qt's libraries
// and the runtime).
//
// What the rule cannot tell from Qt's own: two threads of ours using one Qt object without
// a lock, where every access the tool sees is Qt's code. The tool sees few of Qt's
// accesses in any case (none that is not a call into the runtime).
//
// The runtime asks `__tsan::OnReport` (a weak function it lets a program replace) before
// it prints a report, with its locks held: nothing here takes a lock, allocates or calls
// an intercepted function, and the file is built without instrumentation.

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace __tsan {
struct ReportDesc;
bool OnReport(const ReportDesc* rep, bool suppressed);
} // namespace __tsan

// The runtime's interface for reading a report (as debuggers read it).
extern "C" {
int __tsan_get_report_data(void* report, const char** description, int* count, int* stack_count, int* mop_count,
                           int* loc_count, int* mutex_count, int* thread_count, int* unique_tid_count,
                           void** sleep_trace, uintptr_t trace_size);
int __tsan_get_report_mop(void* report, uintptr_t idx, int* tid, void** addr, int* size, int* write, int* atomic,
                          void** trace, uintptr_t trace_size);
}

namespace {

constexpr int kQuadri = 64;

// The process's map (/proc/self/maps), read at each report: a plug-in Qt loaded late is
// in it too. Reports come one at a time (the runtime holds its report lock).
char mappa[1 << 20];
long lunghezzaMappa = 0;

void leggiMappa()
{
    lunghezzaMappa = 0;
    const long fd = syscall(SYS_openat, AT_FDCWD, "/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    long letti = 0;
    for (;;) {
        const long n = syscall(SYS_read, fd, mappa + letti, long(sizeof mappa) - letti);
        if (n <= 0)
            break;
        letti += n;
        if (letti == long(sizeof mappa)) {
            letti = 0; // larger than the buffer: no module is known, nothing is left out
            break;
        }
    }
    syscall(SYS_close, fd);
    lunghezzaMappa = letti;
}

bool iniziaCon(const char* s, const char* e, const char* prefisso)
{
    for (; *prefisso; ++s, ++prefisso)
        if (s == e || *s != *prefisso)
            return false;
    return true;
}

// A hexadecimal number at `*p`, which moves past it.
uintptr_t esadecimale(const char** p, const char* e)
{
    uintptr_t v = 0;
    for (; *p < e; ++*p) {
        const char c = **p;
        if (c >= '0' && c <= '9')
            v = v * 16 + uintptr_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            v = v * 16 + uintptr_t(c - 'a' + 10);
        else
            break;
    }
    return v;
}

enum class Codice { Ignoto, Sanitizer, Qt, Altro };

// Whose code lies at `pc`: the file of the mapping that holds it, by its name.
Codice codiceDi(uintptr_t pc)
{
    const char* p = mappa;
    const char* const fine = mappa + lunghezzaMappa;
    while (p < fine) {
        const char* riga = p;
        while (p < fine && *p != '\n')
            ++p;
        const char* const fineRiga = p;
        if (p < fine)
            ++p;
        const char* q = riga;
        const uintptr_t da = esadecimale(&q, fineRiga);
        if (q == fineRiga || *q != '-')
            continue;
        ++q;
        const uintptr_t a = esadecimale(&q, fineRiga);
        if (pc < da || pc >= a)
            continue;
        // The path is the sixth field; its last component names the file.
        const char* nome = nullptr;
        for (const char* c = q; c < fineRiga; ++c)
            if (*c == '/')
                nome = c + 1;
        if (!nome)
            return Codice::Altro;
        if (iniziaCon(nome, fineRiga, "libtsan.so"))
            return Codice::Sanitizer;
        if (iniziaCon(nome, fineRiga, "libQt6") || iniziaCon(nome, fineRiga, "libglib-2.0.so"))
            return Codice::Qt;
        return Codice::Altro;
    }
    return Codice::Ignoto;
}

struct Accesso {
    bool noto = false;   // the tool restored its stack
    bool daQt = false;   // the first frame outside the runtime is Qt's
    bool soloQt = false; // every frame outside the runtime is Qt's (and the stack is whole)
};

Accesso leggiAccesso(void* report, uintptr_t indice)
{
    Accesso a;
    void* quadri[kQuadri] = {};
    int tid = 0, misura = 0, scrittura = 0, atomico = 0;
    void* indirizzo = nullptr;
    if (!__tsan_get_report_mop(report, indice, &tid, &indirizzo, &misura, &scrittura, &atomico, quadri, kQuadri))
        return a;
    int n = 0;
    while (n < kQuadri && quadri[n])
        ++n;
    a.noto = n > 0;
    bool primo = true;
    bool tuttiQt = n < kQuadri;
    for (int i = 0; i < n; ++i) {
        const Codice c = codiceDi(uintptr_t(quadri[i]));
        if (c == Codice::Sanitizer)
            continue;
        if (primo)
            a.daQt = c == Codice::Qt;
        primo = false;
        tuttiQt = tuttiQt && c == Codice::Qt;
    }
    a.soloQt = a.daQt && tuttiQt;
    return a;
}

bool uguale(const char* a, const char* b)
{
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

} // namespace

bool __tsan::OnReport(const ReportDesc* rep, bool suppressed)
{
    if (suppressed)
        return true;
    void* report = const_cast<ReportDesc*>(rep);
    const char* tipo = nullptr;
    int conteggio = 0, pile = 0, accessi = 0, luoghi = 0, mutex = 0, fili = 0, filiUnici = 0;
    void* sonno[1] = {};
    if (!__tsan_get_report_data(report, &tipo, &conteggio, &pile, &accessi, &luoghi, &mutex, &fili, &filiUnici, sonno,
                                1)
        || !tipo || accessi != 2)
        return false;
    if (!uguale(tipo, "data-race") && !uguale(tipo, "heap-use-after-free"))
        return false;
    leggiMappa();
    const Accesso a = leggiAccesso(report, 0);
    const Accesso b = leggiAccesso(report, 1);
    if (a.noto && b.noto)
        return a.daQt && b.daQt;
    return (a.noto && a.soloQt) || (b.noto && b.soloQt);
}
