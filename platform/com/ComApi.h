// What the runtime library exports: everything else in it stays hidden.
#pragma once

#define PLATFORM_COM_API __attribute__((visibility("default")))
