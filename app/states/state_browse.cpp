#include "app/states/state_browse.h"

StateBrowse& StateBrowse::instance() {
    static StateBrowse state;
    return state;
}

std::string StateBrowse::message() {
    return "Browsing mode";
}
