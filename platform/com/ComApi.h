// What the runtime library exports: everything else in it stays hidden.
#pragma once

#define PLATFORM_COM_API __attribute__((visibility("default")))

// The platform's own API functions (CoCreateInstance, SysAllocString, VariantClear...) are
// exported under their plain names with C linkage, so that a client written in C, or in any
// language that calls C, binds to them as it binds to the platform's. C++ callers see the same
// declarations; what C++ adds (overloads, default arguments) goes into separate functions in
// namespace platform::com, because a C name can stand for only one function.
#define PLATFORM_COM_C_API extern "C" PLATFORM_COM_API
