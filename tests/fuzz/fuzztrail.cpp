// The trail's storage, and its hooks into a sanitizer's report and fatal signals: both print the
// trail of the run under way before the process ends.

#include "fuzztrail.h"

#include <QByteArray>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// GCC announces AddressSanitizer by a macro, Clang by a feature test.
#if defined(__SANITIZE_ADDRESS__)
#define FUZZ_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FUZZ_SANITIZED 1
#endif
#endif
#ifdef FUZZ_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace fuzz {

namespace {

const Trail* g_active = nullptr; // the run whose trail a report prints
bool g_printed = false;          // a fatal signal, the sanitizer's report and the abort after it print once
struct sigaction g_previous[NSIG];

void PrintActive(const char* why) {
    if (g_active && !g_printed) {
        g_printed = true;
        g_active->Print(why);
    }
}

#ifdef FUZZ_SANITIZED
void OnSanitizerDeath() {
    PrintActive("sanitizer report above");
}
#endif

void OnFatalSignal(int sig) {
    PrintActive(sig == SIGABRT ? "abort" : "fatal signal");
    // The handler that was there before (Qt Test's, or the default) ends the process.
    sigaction(sig, &g_previous[sig], nullptr);
    raise(sig);
}

void Install() {
#ifdef FUZZ_SANITIZED
    __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) {
        struct sigaction act {};
        act.sa_handler = OnFatalSignal;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigaction(sig, &act, &g_previous[sig]);
    }
}

} // namespace

Trail::Trail() = default;

Trail::~Trail() {
    if (g_active == this)
        g_active = nullptr;
}

void Trail::Begin(std::uint32_t seed, int ops) {
    m_seed = seed;
    m_ops = ops;
    m_next = m_filled = 0;
    m_current = -1;
    if (!g_active)
        Install();
    g_active = this;
}

void Trail::Store(int slot, const QByteArray& text) {
    auto& line = m_lines[static_cast<std::size_t>(slot)];
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(text.size()), line.size() - 1);
    std::memcpy(line.data(), text.constData(), n);
    line[n] = '\0';
}

void Trail::Note(int index, const QString& line, bool echo) {
    m_current = index;
    const QByteArray text = QStringLiteral("op %1: %2").arg(index).arg(line).toUtf8();
    Store(m_next, text);
    m_next = (m_next + 1) % kLines;
    m_filled = std::min(m_filled + 1, kLines);
    if (echo)
        std::fprintf(stdout, "%s\n", text.constData());
}

void Trail::Append(const QString& more, bool echo) {
    if (m_filled == 0)
        return;
    const int slot = (m_next + kLines - 1) % kLines;
    auto& line = m_lines[static_cast<std::size_t>(slot)];
    const QByteArray text = QByteArray(line.data()) + " | " + more.toUtf8();
    Store(slot, text);
    if (echo)
        std::fprintf(stdout, "    %s\n", more.toUtf8().constData());
}

void Trail::Print(const char* why) const {
    // Only plain writes: this may run from a signal handler or a sanitizer's report.
    char head[256];
    const int n = std::snprintf(head, sizeof head,
                                "\n=== tst_fuzztree: %s: seed %u, op %d of %d; replay with FUZZ_SEED=%u "
                                "FUZZ_OPS=%d (FUZZ_TRACE=1 prints every op). The last ops:\n",
                                why, m_seed, m_current, m_ops, m_seed, m_current + 1);
    if (n > 0)
        (void)!write(STDERR_FILENO, head, static_cast<std::size_t>(std::min<int>(n, sizeof head - 1)));
    for (int i = 0; i < m_filled; ++i) {
        const auto& line = m_lines[static_cast<std::size_t>((m_next + kLines - m_filled + i) % kLines)];
        (void)!write(STDERR_FILENO, "  ", 2);
        (void)!write(STDERR_FILENO, line.data(), std::strlen(line.data()));
        (void)!write(STDERR_FILENO, "\n", 1);
    }
    (void)!write(STDERR_FILENO, "===\n", 4);
}

} // namespace fuzz
