#include "../Core/ScreenEnvironment.cpp"
