// A handler for the window events of one window: its content drawn by the
// window's owner when the event layer asks for it, a beep when a press
// would activate it, and the other window events it is installed for taken
// without more ado.
#pragma once

#include "toolbox/WindowHandlers.h"
#include "toolbox/Windows.h"

extern EventHandlerUPP windowEventHandler;     // HandleWindowEvent
extern EventHandlerRef windowEventHandlerRef;  // the handler startWindow installed last

// The window's content drawn by its owner, within an update the caller has
// begun: the settings window, the canvas (not while a print run goes on),
// the tool palette, the tab bar, the floating ruler, the controls palette,
// the label setup screen, the print window, the prompt; any other window
// draws nothing.
void QvDrawWindowContent(WindowPtr window);
// The canvas's update that came while a print run went on (a label opened,
// or changed, as the print window opened or while it showed) is asked for
// again once the run has ended, so that the canvas shows the label it holds.
void QvDrawOwedCanvas();

// Installs the standard handler on the window, then HandleWindowEvent for
// draw content, activated, deactivated, get click activation, bounds
// changed, cursor change, close, zoom, contextual menu select, get minimum
// size, handle content click and the raw key down.
void startWindow(WindowPtr window);
// Draw content: the window of the direct object is drawn (QvDrawWindowContent).
// Get click activation beeps. Both, and every installed window event, give
// noErr; the raw key down and anything else eventNotHandledErr.
OSStatus HandleWindowEvent(EventHandlerCallRef call, EventRef event, void* userData);
// Removes the handler startWindow installed.
void CloseNewTypeWindow();
