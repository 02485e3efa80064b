#include "app/states/state_salad.h"

StateSalad& StateSalad::instance() {
    static StateSalad state;
    return state;
}

std::string StateSalad::message() {
    return "Salad mode";
}
