// The libcurl back end against servers of the test's own on 127.0.0.1, one speaking TLS with a
// certificate made for the run: redirects are followed, but never from https down to http,
// where the request (a POST body with a password or the metrics) would go out in clear.
#include "platform/curlhttp.h"

#include "qmlib/online/loopbackserver.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A key and a self-signed certificate for 127.0.0.1, made for this run; the certificate is
// also written to a PEM file for the client to trust.
class TTestCertificate {
public:
	TTestCertificate()
	{
		mKey = EVP_EC_gen("P-256");
		mCertificate = X509_new();
		if (!mKey || !mCertificate)
			return;
		X509_set_version(mCertificate, 2);
		ASN1_INTEGER_set(X509_get_serialNumber(mCertificate), 1);
		X509_gmtime_adj(X509_getm_notBefore(mCertificate), -3600);
		X509_gmtime_adj(X509_getm_notAfter(mCertificate), 24 * 3600);
		X509_set_pubkey(mCertificate, mKey);
		X509_NAME* name = X509_get_subject_name(mCertificate);
		X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
			reinterpret_cast<unsigned char const*>("127.0.0.1"), -1, -1, 0);
		X509_set_issuer_name(mCertificate, name);
		X509V3_CTX context;
		X509V3_set_ctx_nodb(&context);
		X509V3_set_ctx(&context, mCertificate, mCertificate, nullptr, nullptr, 0);
		for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
				 std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
			X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
			X509_add_ext(mCertificate, extension, -1);
			X509_EXTENSION_free(extension);
		}
		if (!X509_sign(mCertificate, mKey, EVP_sha256()))
			return;
		std::string pattern = (fs::temp_directory_path() / "qmcert-XXXXXX").string();
		int fd = mkstemp(pattern.data());
		if (fd < 0)
			return;
		FILE* out = fdopen(fd, "w");
		mFile = pattern;
		mOkay = out && PEM_write_X509(out, mCertificate) == 1;
		if (out)
			std::fclose(out);
	}

	~TTestCertificate()
	{
		X509_free(mCertificate);
		EVP_PKEY_free(mKey);
		if (!mFile.empty())
			fs::remove(mFile);
	}

	bool Okay() const { return mOkay; }
	std::string const& File() const { return mFile; }
	X509* Certificate() const { return mCertificate; }
	EVP_PKEY* Key() const { return mKey; }

private:
	EVP_PKEY* mKey = nullptr;
	X509* mCertificate = nullptr;
	std::string mFile;
	bool mOkay = false;
};

using onlinetest::TRecordedRequest;

// An HTTP server on 127.0.0.1 (over TLS when given a certificate) that answers every request
// to a path of the test's with that path's reply, and records what it read. Its loops are
// bounded: accepting polls a stop flag, and a connection gives up after a few seconds.
class TRedirectServer {
public:
	explicit TRedirectServer(TTestCertificate const* certificate = nullptr)
	{
		if (certificate) {
			mContext = SSL_CTX_new(TLS_server_method());
			if (!mContext || SSL_CTX_use_certificate(mContext, certificate->Certificate()) != 1 ||
				SSL_CTX_use_PrivateKey(mContext, certificate->Key()) != 1)
				return;
		}
		mSocket = onlinetest::ListenOnLoopback(mPort);
		if (mSocket >= 0)
			mThread = std::thread([this] { Serve(); });
	}

	~TRedirectServer()
	{
		mStop = true;
		if (mThread.joinable())
			mThread.join();
		if (mSocket >= 0)
			close(mSocket);
		SSL_CTX_free(mContext);
	}

	bool Running() const { return mPort != 0; }
	std::string Url(std::string const& path) const
	{
		return std::string(mContext ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort) +
			path;
	}

	// The reply to a request for the path: a redirect to the location, or 200 with the body.
	void Redirect(std::string const& path, int status, std::string const& location)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mReplies.push_back({path, "HTTP/1.1 " + std::to_string(status) +
				" Moved\r\nLocation: " + location + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"});
	}
	void Answer(std::string const& path, std::string const& body)
	{
		std::lock_guard<std::mutex> lock(mMutex);
		mReplies.push_back({path, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
				"\r\nConnection: close\r\n\r\n" + body});
	}

	std::vector<TRecordedRequest> Requests() const
	{
		std::lock_guard<std::mutex> lock(mMutex);
		return mRequests;
	}

private:
	static constexpr auto kConnectionLimit = std::chrono::seconds(10);

	// Reads and writes through TLS or the plain socket.
	struct TConnection {
		int mSocket;
		SSL* mTls;
		int Read(char* into, int size)
		{
			return mTls ? SSL_read(mTls, into, size) : int(recv(mSocket, into, size_t(size), 0));
		}
		void Write(std::string const& data)
		{
			if (mTls)
				SSL_write(mTls, data.data(), int(data.size()));
			else
				send(mSocket, data.data(), data.size(), MSG_NOSIGNAL);
		}
	};

	void Serve()
	{
		while (!mStop) {
			pollfd waiting{mSocket, POLLIN, 0};
			if (poll(&waiting, 1, 20) <= 0)
				continue;
			int client = accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC);
			if (client < 0)
				continue;
			timeval limit{5, 0};
			setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
			setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
			SSL* tls = nullptr;
			if (mContext) {
				tls = SSL_new(mContext);
				SSL_set_fd(tls, client);
				if (SSL_accept(tls) != 1) {
					SSL_free(tls);
					close(client);
					continue;
				}
			}
			TConnection connection{client, tls};
			Handle(connection);
			if (tls) {
				SSL_shutdown(tls);
				SSL_free(tls);
			}
			close(client);
		}
	}

	void Handle(TConnection& connection)
	{
		auto const end = std::chrono::steady_clock::now() + kConnectionLimit;
		std::string data;
		size_t headerEnd;
		char buffer[4096];
		while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
			int n = connection.Read(buffer, sizeof buffer);
			if (n <= 0 || data.size() > 65536 || std::chrono::steady_clock::now() > end)
				return;
			data.append(buffer, size_t(n));
		}
		TRecordedRequest request;
		size_t const length = onlinetest::ParseRequestHead(data.substr(0, headerEnd), request);
		request.mBody = data.substr(headerEnd + 4);
		while (request.mBody.size() < length && length < 65536) {
			int n = connection.Read(buffer, sizeof buffer);
			if (n <= 0 || std::chrono::steady_clock::now() > end)
				return;
			request.mBody.append(buffer, size_t(n));
		}
		std::string reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
		{
			std::lock_guard<std::mutex> lock(mMutex);
			mRequests.push_back(request);
			for (auto const& [path, answer] : mReplies)
				if (path == request.mTarget)
					reply = answer;
		}
		connection.Write(reply);
	}

	SSL_CTX* mContext = nullptr;
	int mSocket = -1;
	int mPort = 0;
	std::atomic<bool> mStop{false};
	std::thread mThread;
	mutable std::mutex mMutex;
	std::vector<std::pair<std::string, std::string>> mReplies;
	std::vector<TRecordedRequest> mRequests;
};

// A POST as the medal client and the exit statistics send theirs; the reply it received.
bool Post(std::string const& url, std::string const& certificates, std::string* reply)
{
	THttpTransfer transfer;
	transfer.mUrl = url;
	transfer.mPost = true;
	transfer.mBody = "name=Player&password=secret";
	transfer.mUserAgent = "qmlib/Mac";
	transfer.mConnectTimeoutMs = 10000;
	transfer.mTotalTimeoutMs = 30000;
	transfer.mTrustedCertificates = certificates;
	std::atomic<bool> abort{false};
	return PerformCurlTransfer(transfer,
		[reply](char const* data, size_t size) {
			reply->append(data, size);
			return true;
		},
		abort);
}

TEST(CurlHttpTest, RedirectsFromHttpsStayOnHttps)
{
	TTestCertificate certificate;
	ASSERT_TRUE(certificate.Okay());
	TRedirectServer secure(&certificate);
	TRedirectServer plain;
	ASSERT_TRUE(secure.Running());
	ASSERT_TRUE(plain.Running());
	plain.Answer("/landed", "plain reply");
	plain.Redirect("/up", 307, secure.Url("/landed"));
	secure.Answer("/landed", "secure reply");
	for (int status : {301, 302, 303, 307, 308}) {
		std::string const n = std::to_string(status);
		secure.Redirect("/down" + n, status, plain.Url("/landed"));
		secure.Redirect("/across" + n, status, secure.Url("/landed"));
	}

	struct Case {
		std::string name;
		std::string url;
		bool done;
		char const* reply;
	};
	std::vector<Case> cases;
	for (int status : {301, 302, 303, 307, 308}) {
		std::string const n = std::to_string(status);
		cases.push_back({"https to http, " + n, secure.Url("/down" + n), false, ""});
		cases.push_back({"https to https, " + n, secure.Url("/across" + n), true, "secure reply"});
	}
	// A request that starts in clear may still move up to https.
	cases.push_back({"http to https", plain.Url("/up"), true, "secure reply"});
	// The server's certificate is checked: without the test's, nothing goes through.
	std::string reply;
	EXPECT_FALSE(Post(secure.Url("/landed"), "", &reply));

	for (Case const& c : cases) {
		SCOPED_TRACE(c.name);
		reply.clear();
		EXPECT_EQ(Post(c.url, certificate.File(), &reply), c.done);
		EXPECT_EQ(reply, c.reply);
	}
	// Nothing ever reached the plain server from a request that started on https.
	for (TRecordedRequest const& request : plain.Requests())
		EXPECT_EQ(request.mTarget, "/up") << request.mMethod << " " << request.mBody;
	// 307 and 308 carry the POST and its body over to the https address they name.
	size_t posts = 0;
	for (TRecordedRequest const& request : secure.Requests())
		if (request.mTarget == "/landed" && request.mMethod == "POST" &&
			request.mBody == "name=Player&password=secret")
			++posts;
	EXPECT_EQ(posts, 3u);
}

} // namespace
