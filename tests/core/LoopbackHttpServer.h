#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <map>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP server for tests on 127.0.0.1 only, on a port of the system's
// choice. It answers at most nMaxRequests connections and stops after
// nLifetimeMs whatever happens. Each connection gets one reply chosen by the
// request path, then is closed:
//   /status/N  status N with a one-byte body
//   /bytes/N   status 200 with N bytes, byte i being i % 251
//   /empty     status 200 with an empty body
//   /slow      the reply is held back for 3 s
//   otherwise  status 200 with "ok"
// A reply set with SetReply for a path (the query not counted) comes first.
class LoopbackHttpServer
{
public:
    LoopbackHttpServer(int nMaxRequests = 8, DWORD nLifetimeMs = 20000) : m_nMaxRequests(nMaxRequests)
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = OpenListener(m_nPort);
        m_deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nLifetimeMs);
        if (m_listener != INVALID_SOCKET)
        {
            m_thread = std::thread([this] { Run(); });
        }
    }

    ~LoopbackHttpServer()
    {
        m_bStop = true;
        if (m_thread.joinable())
        {
            m_thread.join();
        }
        if (m_listener != INVALID_SOCKET)
        {
            closesocket(m_listener);
        }
        WSACleanup();
    }

    bool IsListening() const { return m_listener != INVALID_SOCKET; }
    int Port() const { return m_nPort; }

    std::wstring Url(const wchar_t* pszPath) const
    {
        return L"http://127.0.0.1:" + std::to_wstring(m_nPort) + pszPath;
    }

    // Status 200 with the body for requests of the path (the part before
    // '?'), after holding it back nHoldMs.
    void SetReply(const std::string& path, const std::string& body, DWORD nHoldMs = 0)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_replies[path] = FixedReply{body, nHoldMs};
    }

    // The request heads received so far, each up to its blank line.
    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }

    // A loopback port that nobody listens on (bound, then released).
    static int UnusedPort()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        int nPort = 0;
        SOCKET s = OpenListener(nPort);
        closesocket(s);
        WSACleanup();
        return nPort;
    }

private:
    static SOCKET OpenListener(int& nPort)
    {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        int nLength = sizeof(address);
        if (s == INVALID_SOCKET || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(s, 4) != 0 || getsockname(s, reinterpret_cast<sockaddr*>(&address), &nLength) != 0)
        {
            if (s != INVALID_SOCKET)
            {
                closesocket(s);
            }
            return INVALID_SOCKET;
        }
        nPort = ntohs(address.sin_port);
        return s;
    }

    bool TimeLeft() const { return !m_bStop && std::chrono::steady_clock::now() < m_deadline; }

    void Run()
    {
        int nServed = 0;
        while (nServed < m_nMaxRequests && TimeLeft())
        {
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(m_listener, &readable);
            timeval wait = {0, 50000};
            if (select(0, &readable, nullptr, nullptr, &wait) != 1)
            {
                continue;
            }
            SOCKET client = accept(m_listener, nullptr, nullptr);
            if (client != INVALID_SOCKET)
            {
                ++nServed;
                Serve(client);
                closesocket(client);
            }
        }
    }

    std::string ReadHead(SOCKET client)
    {
        DWORD nTimeout = 2000;
        setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&nTimeout), sizeof(nTimeout));
        std::string head;
        char chunk[1024];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536)
        {
            int n = recv(client, chunk, sizeof(chunk), 0);
            if (n <= 0)
            {
                break;
            }
            head.append(chunk, static_cast<size_t>(n));
        }
        return head;
    }

    void HoldBack(DWORD nMs) const
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(nMs);
        while (TimeLeft() && std::chrono::steady_clock::now() < until)
        {
            Sleep(20);
        }
    }

    void Serve(SOCKET client)
    {
        // A client that stops reading a large body does not hold the server.
        DWORD nSendTimeout = 2000;
        setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&nSendTimeout), sizeof(nSendTimeout));
        const std::string head = ReadHead(client);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(head);
        }
        const size_t nStart = head.find(' ') + 1;
        const std::string path = head.substr(nStart, head.find(' ', nStart) - nStart);
        int nStatus = 200;
        std::string body = "ok";
        if (ServeFixed(client, path.substr(0, path.find('?'))))
        {
            return;
        }
        if (path.rfind("/status/", 0) == 0)
        {
            nStatus = atoi(path.c_str() + 8);
            body = "x";
        }
        else if (path.rfind("/bytes/", 0) == 0)
        {
            body.resize(static_cast<size_t>(atoi(path.c_str() + 7)));
            for (size_t i = 0; i < body.size(); ++i)
            {
                body[i] = static_cast<char>(i % 251);
            }
        }
        else if (path == "/empty")
        {
            body.clear();
        }
        else if (path == "/slow")
        {
            HoldBack(3000);
        }
        Send(client, nStatus, body);
    }

    bool ServeFixed(SOCKET client, const std::string& path)
    {
        FixedReply reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_replies.find(path);
            if (it == m_replies.end())
            {
                return false;
            }
            reply = it->second;
        }
        HoldBack(reply.m_nHoldMs);
        Send(client, 200, reply.m_body);
        return true;
    }

    static void Send(SOCKET client, int nStatus, const std::string& body)
    {
        std::string reply = "HTTP/1.1 " + std::to_string(nStatus) + " Test\r\nContent-Length: " +
                            std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        size_t nSent = 0;
        while (nSent < reply.size())
        {
            int n = send(client, reply.data() + nSent, static_cast<int>(reply.size() - nSent), 0);
            if (n <= 0)
            {
                return;
            }
            nSent += static_cast<size_t>(n);
        }
    }

    struct FixedReply
    {
        std::string m_body;
        DWORD m_nHoldMs = 0;
    };

    int m_nMaxRequests;
    int m_nPort = 0;
    SOCKET m_listener = INVALID_SOCKET;
    std::chrono::steady_clock::time_point m_deadline;
    std::atomic<bool> m_bStop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::map<std::string, FixedReply> m_replies;
    std::thread m_thread;
};
