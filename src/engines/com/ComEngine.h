#pragma once

// COM on a thread, and the objects of automation servers created through it.

#include <windows.h>

#include <oaidl.h>

#include <functional>
#include <string>

namespace zarododi::com {

// Makes sure COM is initialised, single-threaded, on the calling thread: once per thread, undone when the
// thread ends. A thread that already runs COM (the window's thread under Qt) keeps what it has.
void EnsureComInitialized();

// Creates the server's object for the ProgID: CLSIDFromProgID, then CoCreateInstance (local or in-process server)
// for IDispatch. Returns the caller's reference. Raises Error("<reason>, ProgID: \"<progId>\"") on failure.
IDispatch* CreateComObject(const std::string& progId);

// How the engine gets the object for a ProgID; returns the caller's reference or raises Error.
using ComCreator = std::function<IDispatch*(const std::string& progId)>;

} // namespace zarododi::com
