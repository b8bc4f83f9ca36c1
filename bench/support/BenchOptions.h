#pragma once

// What the benchmark programs share: options given as "--name value" and an end of the run
// with a message.

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace bench {

[[noreturn]] inline void fail(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
    std::exit(1);
}

// Every value given to an option, in the order given ("--sql A --sql B").
inline QStringList optionValues(const QStringList& args, const QString& name)
{
    QStringList values;
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == name)
            values << args[++i];
    return values;
}

// The value given last to an option; `fallback` when it is not given.
inline QString option(const QStringList& args, const QString& name, const QString& fallback = {})
{
    const QStringList values = optionValues(args, name);
    return values.isEmpty() ? fallback : values.last();
}

} // namespace bench
