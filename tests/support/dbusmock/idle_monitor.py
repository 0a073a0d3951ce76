'''A desktop idle monitor for LantoShut's tests, on the session bus.

LANTOSHUT_MOCK_IDLE chooses whose: "mutter" (GNOME's GetIdletime, a 64-bit
count of milliseconds) or "screensaver" (the freedesktop GetSessionIdleTime,
a 32-bit count of milliseconds). The idle time grows by itself, as a real
one does. Besides the desktop's method the mock offers:

  SetIdletime(t ms)    the user last touched the keyboard ms ago
  SetBehaviour(s how)  "answer", "error" (every call fails) or "silent"
                       (calls are answered only after SILENT_SECONDS, far
                       beyond any time-out of the program)
'''

import os
import time

import dbus

FLAVOUR = os.environ.get('LANTOSHUT_MOCK_IDLE', 'mutter')
if FLAVOUR == 'screensaver':
    BUS_NAME = 'org.freedesktop.ScreenSaver'
    MAIN_OBJ = '/ScreenSaver'
    MAIN_IFACE = 'org.freedesktop.ScreenSaver'
    METHOD, SIGNATURE = 'GetSessionIdleTime', 'u'
else:
    BUS_NAME = 'org.gnome.Mutter.IdleMonitor'
    MAIN_OBJ = '/org/gnome/Mutter/IdleMonitor/Core'
    MAIN_IFACE = 'org.gnome.Mutter.IdleMonitor'
    METHOD, SIGNATURE = 'GetIdletime', 't'
SYSTEM_BUS = False
SILENT_SECONDS = 5

state = {'last_input': time.monotonic(), 'behaviour': 'answer'}


def get_idle(self):
    if state['behaviour'] == 'error':
        raise dbus.exceptions.DBusException('idle time is not available here',
                                            name='org.freedesktop.DBus.Error.NotSupported')
    if state['behaviour'] == 'silent':
        time.sleep(SILENT_SECONDS)
    return int((time.monotonic() - state['last_input']) * 1000)


def set_idle(self, ms):
    state['last_input'] = time.monotonic() - int(ms) / 1000.0


def set_behaviour(self, how):
    state['behaviour'] = str(how)


def load(mock, parameters):
    mock.AddMethods(MAIN_IFACE, [
        (METHOD, '', SIGNATURE, get_idle),
        ('SetIdletime', 't', '', set_idle),
        ('SetBehaviour', 's', '', set_behaviour),
    ])
    if 'idle' in parameters:
        set_idle(None, parameters['idle'])
    if 'behaviour' in parameters:
        set_behaviour(None, parameters['behaviour'])
