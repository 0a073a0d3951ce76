'''A StatusNotifier watcher for LantoShut's tests, on the session bus.

It says a host (a panel that draws the icons) is there, so that Qt's tray
icon lives on the session bus and hands its balloons to the notification
server. Icons that register are kept in RegisteredStatusNotifierItems.
'''

import dbus

BUS_NAME = 'org.kde.StatusNotifierWatcher'
MAIN_OBJ = '/StatusNotifierWatcher'
MAIN_IFACE = 'org.kde.StatusNotifierWatcher'
SYSTEM_BUS = False


def load(mock, parameters):
    mock.AddProperties(MAIN_IFACE, {
        'IsStatusNotifierHostRegistered': dbus.Boolean(True),
        'ProtocolVersion': dbus.Int32(0),
        'RegisteredStatusNotifierItems': dbus.Array([], signature='s'),
    })
    mock.AddMethods(MAIN_IFACE, [
        ('RegisterStatusNotifierItem', 's', '',
         'items = self.Get("%s", "RegisteredStatusNotifierItems")\n'
         'self.Set("%s", "RegisteredStatusNotifierItems", '
         'dbus.Array(list(items) + [args[0]], signature="s"))' % (MAIN_IFACE, MAIN_IFACE)),
        ('RegisterStatusNotifierHost', 's', '', ''),
    ])
