#pragma once

// The events of a project's class modules: "Public Event Changed(ByVal n As Long)" and "RaiseEvent Changed(n)" in the
// class that raises them, "Private WithEvents source As Counter" and the handler "source_Changed" in the one that
// listens. The office's Basic knows none of these words; the loaded copy delivers each event itself, as Excel does:
// - the raising class keeps its connections (a listening object and which of its WithEvents variables) in the order
//   they were made, and "RaiseEvent Changed(n)" calls each connected object in that order, passing the arguments on
//   (a ByRef argument a handler changes is seen by the next handler and by the raiser);
// - assigning a WithEvents variable ("Set source = c", "Set Me.source = Nothing") disconnects it from the object it
//   held and connects it, at the end of the order, to the one it gets;
// - a listening object calls its handler of the event for the variable the connection names, if it has one.
// Every line keeps its number: declarations become blank, statements become calls, and what the copy adds goes at the
// module's end. No office types here.

#include "vba/AdaptationNote.h"

#include <string>
#include <vector>

namespace zarododi::vba {

// An event a class module declares.
struct EventDeclaration
{
    std::string name;
    std::string parameters;                  // as declared between the parentheses, on one line
    std::vector<std::string> parameterNames; // in order
};

// A class module that declares events.
struct EventSource
{
    std::string className;
    std::vector<EventDeclaration> events;
};

// A Public WithEvents variable, which other modules may assign.
struct PublicListener
{
    std::string className;
    std::string name;
};

// What the rewrites of each module need to know of the events of the whole project.
struct ProjectEvents
{
    std::vector<EventSource> sources;
    std::vector<PublicListener> publicListeners;
};

// The events the module declares (for a class module of that name) and its Public WithEvents variables.
ProjectEvents EventsDeclaredBy(const std::string& module, const std::string& source);

// Adds what another module declares to the project's events.
void AddEvents(ProjectEvents& project, const ProjectEvents& declared);

// Rewrites the module `module` so that its events reach the WithEvents variables connected to the raising object
// and its own WithEvents variables connect to the objects they are assigned. Raises Error naming the line of a
// WithEvents variable whose class raises no events the project declares (Excel's own objects, Windows objects): the
// office would never call its handlers.
void ConnectClassEvents(std::vector<std::string>& lines, std::vector<AdaptationNote>& notes, const std::string& module,
                        const ProjectEvents& project);

} // namespace zarododi::vba
