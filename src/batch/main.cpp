#include "batch/batchprogram.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char** argv)
{
    // A reader of the lines that goes away (a pager quit, "| head") must not
    // end the program between an encoder's start and the removal of what it
    // left unfinished: the lines are dropped, the work goes on.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    return RunBatch(app.arguments().mid(1));
}
