#!/usr/bin/python3
# Stands in for the desktop's password dialog: gcr's system prompter, which gnome-keyring asks
# over the session bus. It prints "prompt <type>" when a prompt is up and answers when the test
# says so on standard input: "password <text>" types the text and presses Unlock, "cancel"
# presses Cancel. The password travels as gcr sends it: AES-128-CBC under a key agreed by
# Diffie-Hellman (RFC 3526 group 5) and HKDF-SHA256.
import base64
import hashlib
import hmac
import os
import secrets
import sys

import dbus
import dbus.service
from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PRIME = int(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A0879"
    "8E3404DDEF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B"
    "0BFF5CB6F406B7EDEE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA4836"
    "1C55D39A69163FA8FD24CF5F83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804"
    "F1746C08CA237327FFFFFFFFFFFFFFFF", 16)
PROMPTER = "org.gnome.keyring.internal.Prompter"
CALLBACK = "org.gnome.keyring.internal.Prompter.Callback"

private = secrets.randbelow(PRIME - 4) + 2
public = pow(2, private, PRIME)


def b64(data):
    return base64.b64encode(data).decode()


def exchange(**fields):
    fields["public"] = b64(public.to_bytes((public.bit_length() + 7) // 8, "big"))
    return "[sx-aes-1]\n" + "".join("%s=%s\n" % item for item in fields.items())


def peer_public(text):
    for line in text.splitlines():
        if line.startswith("public="):
            return int.from_bytes(base64.b64decode(line[len("public="):]), "big")
    raise ValueError("no public key in the exchange")


def transport_key(peer):
    shared = pow(peer, private, PRIME).to_bytes((PRIME.bit_length() + 7) // 8, "big")
    prk = hmac.new(b"\0" * 32, shared, hashlib.sha256).digest()
    return hmac.new(prk, b"\x01", hashlib.sha256).digest()[:16]


def encrypt(key, plain):
    iv = os.urandom(16)
    padder = padding.PKCS7(128).padder()
    padded = padder.update(plain) + padder.finalize()
    encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
    return iv, encryptor.update(padded) + encryptor.finalize()


class Prompter(dbus.service.Object):
    client = None
    callback = None
    peer = None

    @dbus.service.method(PROMPTER, in_signature="o", sender_keyword="sender")
    def BeginPrompting(self, callback, sender=None):
        self.client, self.callback = sender, callback
        GLib.idle_add(self.ready, "", exchange())

    @dbus.service.method(PROMPTER, in_signature="osa{sv}s", sender_keyword="sender")
    def PerformPrompt(self, callback, kind, properties, text, sender=None):
        self.client, self.callback = sender, callback
        self.peer = peer_public(text)
        print("prompt %s" % kind, flush=True)

    @dbus.service.method(PROMPTER, in_signature="o")
    def StopPrompting(self, callback):
        print("stopped", flush=True)

    def ready(self, reply, text):
        target = bus.get_object(self.client, self.callback, introspect=False)
        target.PromptReady(reply, dbus.Dictionary({}, signature="sv"), text,
                           dbus_interface=CALLBACK, reply_handler=lambda *a: None,
                           error_handler=lambda e: print("error %s" % e, flush=True))
        return False


def command(source, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    verb, _, argument = line.rstrip("\n").partition(" ")
    if verb == "password" and prompter.peer is not None:
        iv, secret = encrypt(transport_key(prompter.peer), argument.encode())
        prompter.ready("yes", exchange(secret=b64(secret), iv=b64(iv)))
    elif verb == "cancel":
        prompter.ready("no", exchange())
    return True


DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
prompter = Prompter(bus, "/org/gnome/keyring/Prompter")
name = dbus.service.BusName("org.gnome.keyring.SystemPrompter", bus)
loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
print("ready", flush=True)
loop.run()
