#pragma once

#include "host/screen_reader.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace tarvika {

// Tells the screen reader model what the desktop says: reads ScreenReaderEnabled of the
// accessibility bus's status (session bus name org.a11y.Bus, object /org/a11y/bus) once at start
// and follows its changes. Nothing here blocks: the answer arrives through the event loop.
class ScreenReaderWatch final : public QObject {
    Q_OBJECT
public:
    explicit ScreenReaderWatch(ScreenReader& reader, QObject* parent = nullptr);

    // Asks the desktop; without a session bus the desktop stays silent at once.
    void start();
    // Runs `fn` once the model is known: at once when it is, else after the desktop's first answer.
    void whenKnown(std::function<void()> fn);

private slots:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    void answered();

    ScreenReader& reader_;
    std::vector<std::function<void()>> waiting_;
    bool changeSeen_ = false;
};

}  // namespace tarvika
