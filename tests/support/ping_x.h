#pragma once
// The window manager's ping (`_NET_WM_PING`), sent to a window of a program shown on a
// test's X server (support/server_x.h) as a window manager sends it, with its reply
// awaited on the root window. The X server hands a client its events in order, so a
// reply also says that the program has handled (or held back) every X event that
// reached it before the ping: the keys and clicks typed just before it, for one.

#include <QByteArray>
#include <QDeadlineTimer>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The atom of `nome` on the connection `c`; XCB_ATOM_NONE when the server does not answer.
inline xcb_atom_t atomoX(xcb_connection_t* c, const char* nome)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(nome)), nome),
                                                       nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

class PingX {
public:
    PingX() = default;
    PingX(const PingX&) = delete;
    PingX& operator=(const PingX&) = delete;
    ~PingX()
    {
        if (c_)
            xcb_disconnect(c_);
    }

    // Connects to `display`; false when it cannot.
    bool apri(const QByteArray& display)
    {
        c_ = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(c_))
            return false;
        radice_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        protocolli_ = atomo("WM_PROTOCOLS");
        ping_ = atomo("_NET_WM_PING");
        // Replies are sent to the root window, for the clients that listen to its
        // substructure.
        const uint32_t maschera = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, radice_, XCB_CW_EVENT_MASK, &maschera);
        xcb_flush(c_);
        return protocolli_ != XCB_ATOM_NONE && ping_ != XCB_ATOM_NONE;
    }

    // Pings `finestra` and waits for its reply, at most `limite` ms; true when it came.
    bool pinga(xcb_window_t finestra, int limite = 60000)
    {
        const uint32_t numero = ++inviati_;
        xcb_client_message_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = finestra;
        e.type = protocolli_;
        e.data.data32[0] = ping_;
        e.data.data32[1] = numero; // the time stamp field carries the ping's number
        e.data.data32[2] = finestra;
        xcb_send_event(c_, 0, finestra, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
        const QDeadlineTimer scadenza(limite);
        pollfd pfd{xcb_get_file_descriptor(c_), POLLIN, 0};
        while (!scadenza.hasExpired() && !xcb_connection_has_error(c_)) {
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
                bool risposta = false;
                if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(ev);
                    risposta = m->type == protocolli_ && m->data.data32[0] == ping_ && m->data.data32[1] == numero
                               && m->data.data32[2] == finestra;
                }
                std::free(ev);
                if (risposta)
                    return true;
            }
            ::poll(&pfd, 1, int(qBound(qint64(1), scadenza.remainingTime(), qint64(1000))));
        }
        return false;
    }

private:
    xcb_atom_t atomo(const char* nome) { return atomoX(c_, nome); }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t radice_ = 0;
    xcb_atom_t protocolli_ = 0, ping_ = 0;
    uint32_t inviati_ = 0;
};
