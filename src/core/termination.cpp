/*
 * Carries a signal from its handler, where little may be done, through a socket pair to a notifier
 * in the event loop, which raises OnSignal. The pair exists before the handlers are installed and
 * is closed after they are removed.
 */
#include "core/termination.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The handler only writes the signal's number here; the notifier reads it on
// the owner's thread.
int GSignalPipe[2] = {-1, -1};

constexpr std::array<int, 3> Signals{SIGTERM, SIGINT, SIGHUP};

extern "C" void OnTerminationSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(GSignalPipe[1], &byte, 1);
    // The interrupted code may be about to read errno.
    errno = saved;
}
} // namespace

TTerminationSignals::TTerminationSignals()
{
    // Non-blocking, so a full pair cannot hang the handler and Read ends once it is empty. On
    // failure no handler is installed.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, GSignalPipe) != 0)
        return;
    FNotifier = std::make_unique<QSocketNotifier>(GSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this] { Read(); });
    struct sigaction action
    {
    };
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : Signals)
        ::sigaction(signal, &action, nullptr);
}

TTerminationSignals::~TTerminationSignals()
{
    // First, so that no handler writes to a closed descriptor.
    for (int signal : Signals)
        ::signal(signal, SIG_DFL);
    FNotifier.reset();
    for (int& fd : GSignalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TTerminationSignals::Poll()
{
    if (FNotifier)
        Read();
}

void TTerminationSignals::Read()
{
    unsigned char byte = 0;
    while (::read(GSignalPipe[0], &byte, 1) == 1) {
        if (FReceived == 0)
            FReceived = byte;
        Raise(OnSignal, this, int(byte));
    }
}
