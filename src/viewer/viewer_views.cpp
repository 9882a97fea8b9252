#include "viewer/viewer_views.h"

namespace app {

ViewerViews* viewerViews = nullptr;

ListHooks currentHooks() {
    return {lists::listF1Hook, lists::listTabHook, lists::listF3Hook,
            lists::listF2Hook, lists::listF4Hook,  lists::listHelpHook};
}

void setHooks(const ListHooks& hooks) {
    lists::listF1Hook = hooks.f1;
    lists::listTabHook = hooks.tab;
    lists::listF3Hook = hooks.f3;
    lists::listF2Hook = hooks.f2;
    lists::listF4Hook = hooks.f4;
    lists::listHelpHook = hooks.help;
}

}  // namespace app
