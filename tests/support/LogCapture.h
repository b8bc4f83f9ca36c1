#pragma once

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testing_support {

// Records, for its lifetime, the warnings and worse that one logging category writes (the
// messages still reach the output as before). One at a time.
class LogCapture
{
public:
    explicit LogCapture(const char* category) : m_category(category)
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QStringList& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* self = s_current;
        if (self && type != QtDebugMsg && type != QtInfoMsg && context.category && self->m_category == context.category)
            self->m_messages.append(message);
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    static inline LogCapture* s_current = nullptr;
    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};

} // namespace testing_support
