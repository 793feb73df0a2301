#pragma once

// A small HTTP server inside the test binary, on 127.0.0.1 and a port the system picks. It
// answers every connection the same way (the test chooses how) and records each request.
// Every loop is bounded: accepting polls a stop flag, reading a request gives up after a
// fixed time and size, and a stalled answer ends when the client goes or the server stops.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace onlinetest {

struct TRecordedRequest {
	std::string mMethod;
	std::string mTarget;
	std::string mHeaders;
	std::string mBody;
};

// A socket listening on 127.0.0.1 at a port the system picks, which it puts in port; -1 when
// none could be made.
inline int ListenOnLoopback(int& port)
{
	int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in address{};
	address.sin_family = AF_INET;
	address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	address.sin_port = 0;
	if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
		listen(listener, 8) != 0) {
		if (listener >= 0)
			close(listener);
		return -1;
	}
	socklen_t length = sizeof address;
	getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
	port = ntohs(address.sin_port);
	return listener;
}

// Fills the method, target and headers from a request's head (all before the blank line);
// the body's length its Content-Length gives, 0 when it gives none.
inline size_t ParseRequestHead(std::string const& head, TRecordedRequest& request)
{
	size_t const lineEnd = head.find("\r\n");
	std::string const line = head.substr(0, lineEnd);
	size_t const space1 = line.find(' ');
	size_t const space2 = line.find(' ', space1 + 1);
	request.mMethod = line.substr(0, space1);
	request.mTarget = line.substr(space1 + 1, space2 - space1 - 1);
	request.mHeaders = lineEnd == std::string::npos ? std::string() : head.substr(lineEnd + 2);
	std::string lower = request.mHeaders;
	for (char& c : lower)
		c = char(std::tolower(static_cast<unsigned char>(c)));
	size_t const field = lower.find("content-length:");
	return field == std::string::npos ? 0 : std::stoul(lower.substr(field + 15));
}

class TLoopbackServer {
public:
	enum class EMode { kReply, kStall, kStatus500, kOversized };

	TLoopbackServer()
	{
		mSocket = ListenOnLoopback(mPort);
		if (mSocket >= 0)
			mThread = std::thread([this] { Serve(); });
	}

	~TLoopbackServer()
	{
		mStop = true;
		if (mThread.joinable())
			mThread.join();
		if (mSocket >= 0)
			close(mSocket);
	}

	int Port() const { return mPort; }
	std::string Site() const { return "127.0.0.1:" + std::to_string(mPort); }
	std::string Url(std::string const& path) const { return "http://" + Site() + path; }

	void SetReply(std::string body)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mMode = EMode::kReply;
		mReply = std::move(body);
	}
	void SetMode(EMode mode)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mMode = mode;
	}

	std::vector<TRecordedRequest> Requests() const
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return mRequests;
	}

private:
	static constexpr auto kReadLimit = std::chrono::seconds(5);
	static constexpr size_t kMaxRequest = 4 * 1024 * 1024;

	void Serve()
	{
		while (!mStop) {
			pollfd waiting{mSocket, POLLIN, 0};
			if (poll(&waiting, 1, 20) <= 0)
				continue;
			int client = accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC);
			if (client < 0)
				continue;
			Handle(client);
			close(client);
		}
	}

	// Reads up to what is wanted, within the read limit; false when the client went or the
	// time ran out.
	bool ReadMore(int client, std::string& into, std::chrono::steady_clock::time_point limit)
	{
		while (!mStop && std::chrono::steady_clock::now() < limit) {
			pollfd readable{client, POLLIN, 0};
			if (poll(&readable, 1, 20) <= 0)
				continue;
			char buffer[16384];
			ssize_t n = recv(client, buffer, sizeof buffer, 0);
			if (n <= 0)
				return false;
			into.append(buffer, size_t(n));
			return true;
		}
		return false;
	}

	void Handle(int client)
	{
		auto const limit = std::chrono::steady_clock::now() + kReadLimit;
		std::string data;
		size_t headerEnd;
		while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
			if (data.size() > kMaxRequest || !ReadMore(client, data, limit))
				return;
		}
		TRecordedRequest request;
		size_t const contentLength = ParseRequestHead(data.substr(0, headerEnd), request);
		if (contentLength > kMaxRequest)
			return;
		std::string body = data.substr(headerEnd + 4);
		while (body.size() < contentLength)
			if (!ReadMore(client, body, limit))
				return;
		request.mBody = body.substr(0, contentLength);

		EMode mode;
		std::string reply;
		{
			std::lock_guard<std::mutex> lock(mMutex);
			mRequests.push_back(request);
			mode = mMode;
			reply = mReply;
		}
		switch (mode) {
		case EMode::kReply: Send(client, "200 OK", reply); break;
		case EMode::kStatus500: Send(client, "500 Internal Server Error", "no"); break;
		case EMode::kOversized: Send(client, "200 OK", std::string(1024 * 1024 + 1, 'x')); break;
		case EMode::kStall: {
			// Holds the connection without a byte until the client gives up or the server stops.
			std::string ignored;
			while (!mStop && ReadMore(client, ignored, std::chrono::steady_clock::now() + kReadLimit)) {
			}
			break;
		}
		}
	}

	static void Send(int client, std::string const& status, std::string const& body)
	{
		std::string out = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
			"\r\nConnection: close\r\n\r\n" + body;
		size_t sent = 0;
		while (sent < out.size()) {
			ssize_t n = send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
			if (n <= 0)
				return;
			sent += size_t(n);
		}
	}

	int mSocket = -1;
	int mPort = 0;
	std::atomic<bool> mStop{false};
	std::thread mThread;
	mutable std::mutex mMutex;
	EMode mMode = EMode::kReply;
	std::string mReply;
	std::vector<TRecordedRequest> mRequests;
};

} // namespace onlinetest
