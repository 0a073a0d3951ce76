'''The desktop portal's global shortcuts for LantoShut's tests.

CreateSession and BindShortcuts answer like the portal: the call returns
the request's object path and the result follows as that request's
Response signal. The test presses a shortcut with the mock's EmitSignal
on the portal object:

  Activated(o session, s shortcut id, t timestamp, a{sv} options)

Parameter "respond": "now" sends each Response before the method returns
(a portal may), anything else a moment after.
'''

import dbus
from gi.repository import GLib

import dbusmock

BUS_NAME = 'org.freedesktop.portal.Desktop'
MAIN_OBJ = '/org/freedesktop/portal/desktop'
MAIN_IFACE = 'org.freedesktop.portal.GlobalShortcuts'
SYSTEM_BUS = False

REQUEST_IFACE = 'org.freedesktop.portal.Request'
SESSION_IFACE = 'org.freedesktop.portal.Session'
settings = {'respond': 'later'}


def sender_part(sender):
    return str(sender)[1:].replace('.', '_')


def respond(mock, sender, token, results):
    path = f'{MAIN_OBJ}/request/{sender_part(sender)}/{token}'
    if path not in dbusmock.get_objects():
        mock.AddObject(path, REQUEST_IFACE, {}, [])

    def send():
        dbusmock.get_object(path).EmitSignal(REQUEST_IFACE, 'Response', 'ua{sv}',
                                             [dbus.UInt32(0), results])
        return False

    if settings['respond'] == 'now':
        send()
    else:
        GLib.timeout_add(50, send)
    return dbus.ObjectPath(path)


@dbus.service.method(MAIN_IFACE, in_signature='a{sv}', out_signature='o', sender_keyword='sender')
def CreateSession(self, options, sender):
    token = options['session_handle_token']
    session = f'{MAIN_OBJ}/session/{sender_part(sender)}/{token}'
    self.AddObject(session, SESSION_IFACE, {}, [('Close', '', '', '')])
    return respond(self, sender, options['handle_token'],
                   dbus.Dictionary({'session_handle': dbus.String(session)}, signature='sv'))


@dbus.service.method(MAIN_IFACE, in_signature='oa(sa{sv})sa{sv}', out_signature='o',
                     sender_keyword='sender')
def BindShortcuts(self, session, shortcuts, parent_window, options, sender):
    bound = dbus.Array([dbus.Struct((sid, dbus.Dictionary(
        {'description': props['description'],
         'trigger_description': props.get('preferred_trigger', '')}, signature='sv')))
        for sid, props in shortcuts], signature='(sa{sv})')
    return respond(self, sender, options['handle_token'],
                   dbus.Dictionary({'shortcuts': bound}, signature='sv'))


def load(mock, parameters):
    settings.update(parameters)
    mock.AddProperties(MAIN_IFACE, dbus.Dictionary({'version': dbus.UInt32(1)}, signature='sv'))
