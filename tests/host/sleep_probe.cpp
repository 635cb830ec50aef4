// A window whose "p" key makes the host sleep for 300 ms, as the run-time's pause before a line
// that opens with punctuation does. It reports on stdout, with the steady clock's seconds:
//   ready | pause <t> | resumed <t> <cpu ms used by the sleep> | key <text> <t>
// Its edit box carries a text for assistive technology to read during the pause.

#include "host/qt_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <ctime>

using namespace tarvika;

namespace {

double seconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

class Probe final : public QWidget {
public:
    explicit Probe(QtHost& host) : host_(host)
    {
        setWindowTitle("sleep probe");
        auto* edit = new QLineEdit("what a screen reader reads", this);
        edit->setAccessibleName("probe text");
        edit->setFocusPolicy(Qt::NoFocus);
        (new QVBoxLayout(this))->addWidget(edit);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->text() != "p") {
            std::printf("key %s %.6f\n", event->text().toUtf8().constData(), seconds(CLOCK_MONOTONIC));
            return;
        }
        std::printf("pause %.6f\n", seconds(CLOCK_MONOTONIC));
        const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID);
        host_.sleepMs(300);
        std::printf("resumed %.6f %.1f\n", seconds(CLOCK_MONOTONIC), (seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu) * 1e3);
    }

private:
    QtHost& host_;
};

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    QtHost host;
    Probe probe(host);
    probe.resize(300, 100);
    probe.show();
    std::printf("ready\n");
    return QApplication::exec();
}
