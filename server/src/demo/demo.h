#pragma once
struct Services;
class Demo {
public:
    explicit Demo(Services &) { }
};
