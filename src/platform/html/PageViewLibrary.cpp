#include "platform/html/PageView.h"

#include "platform/os/Paths.h"

#include <QLibrary>

namespace platform::html {

PageView* makePageView(QWidget* parent, QString* error)
{
    using Make = PageView* (*)(QWidget*);
    // Loaded once and never let go: its views live as long as their windows.
    static QLibrary* library = nullptr;
    static Make make = nullptr;
    if (!make) {
        if (!library)
            library = new QLibrary(platform::os::Paths::resolve(PageViewLibrary));
        make = reinterpret_cast<Make>(library->resolve(MakePageViewEntry));
        if (!make) {
            if (error)
                *error = library->errorString();
            return nullptr;
        }
    }
    return make(parent);
}

} // namespace platform::html
