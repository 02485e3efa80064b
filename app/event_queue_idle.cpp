#include "app/event_queue_idle.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <cstring>

#include <glib.h>

// With the toolkit's GLib loop, a source of the lowest priority is dispatched
// only when no other source is ready: posted events, window-system events,
// due timers and sockets all come first. Without GLib, the dispatcher's
// aboutToBlock comes only once the posted events are done and it has nothing
// left but to wait.

EventQueueIdle::EventQueueIdle(std::function<void()> onIdle) : onIdle_(std::move(onIdle)) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    usesGlib_ = std::strstr(dispatcher->metaObject()->className(), "Glib") != nullptr;
    if (!usesGlib_)
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] {
            if (armed_)
                fire();
        });
}

EventQueueIdle::~EventQueueIdle() {
    if (glibSource_ != 0)
        g_source_remove(glibSource_);
}

void EventQueueIdle::arm() {
    if (armed_)
        return;
    armed_ = true;
    if (usesGlib_)
        glibSource_ = g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer self) -> gboolean {
                auto* idle = static_cast<EventQueueIdle*>(self);
                idle->glibSource_ = 0;
                idle->fire();
                return G_SOURCE_REMOVE;
            },
            this, nullptr);
}

void EventQueueIdle::fire() {
    armed_ = false;
    onIdle_();
}
