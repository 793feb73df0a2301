/*
 * Runs one blocking HTTP request on a fresh libcurl easy handle and reduces the outcome to a bool.
 * While curl_easy_perform runs, it calls OnData and OnProgress on the same thread, and both reach
 * the caller's sink and abort flag through one TCallbackState on the stack. Registration
 * initialises libcurl before handing the transfer function to TSimpleHttp.
 */
#include "platform/curlhttp.h"

#include <curl/curl.h>

#include <strings.h>

#include <mutex>

namespace {

constexpr long kMaxRedirects = 5;

struct TCallbackState {
	THttpSink const* mSink;
	std::atomic<bool> const* mAbort;
};

size_t OnData(char* bytes, size_t size, size_t count, void* user)
{
	auto* state = static_cast<TCallbackState*>(user);
	size_t const total = size * count;
	if (state->mAbort->load())
		return 0;
	// Any count other than total makes libcurl end the transfer with a write error, so a sink
	// returning false stops the download.
	return (*state->mSink)(bytes, total) ? total : 0;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
	// Nonzero cancels the transfer; libcurl also calls this while no data arrives, so a stalled
	// request still notices the flag.
	return static_cast<TCallbackState*>(user)->mAbort->load() ? 1 : 0;
}

// Whether the address names the https scheme (in any case, as libcurl takes it).
bool StartsOnHttps(std::string const& url)
{
	return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

} // namespace

bool PerformCurlTransfer(THttpTransfer const& transfer, THttpSink const& sink,
	std::atomic<bool> const& abort)
{
	CURL* curl = curl_easy_init();
	if (!curl)
		return false;
	TCallbackState state{&sink, &abort};
	// The empty header stops libcurl from sending "Expect: 100-continue" and waiting for a reply
	// before a larger body.
	curl_slist* headers = curl_slist_append(nullptr, "Expect:");
	curl_easy_setopt(curl, CURLOPT_URL, transfer.mUrl.c_str());
	curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
	// A redirect from https to http would send the request again, body and all, in clear.
	curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR,
		StartsOnHttps(transfer.mUrl) ? "https" : "http,https");
	if (!transfer.mTrustedCertificates.empty())
		curl_easy_setopt(curl, CURLOPT_CAINFO, transfer.mTrustedCertificates.c_str());
	curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
	curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
	curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
	// A status of 400 or above makes the transfer fail, so the result is false.
	curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
	// The loopback never goes through a proxy.
	curl_easy_setopt(curl, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
	curl_easy_setopt(curl, CURLOPT_USERAGENT, transfer.mUserAgent.c_str());
	curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(transfer.mConnectTimeoutMs));
	curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(transfer.mTotalTimeoutMs));
	curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
	curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
	curl_easy_setopt(curl, CURLOPT_WRITEDATA, &state);
	curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
	curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &state);
	curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
	if (transfer.mPost) {
		curl_easy_setopt(curl, CURLOPT_POST, 1L);
		curl_easy_setopt(curl, CURLOPT_POSTFIELDS, transfer.mBody.c_str());
		// libcurl does not copy the body, so it must stay unchanged until the transfer ends; the
		// explicit size lets zero bytes through.
		curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(transfer.mBody.size()));
	} else {
		curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
	}
	CURLcode const result = curl_easy_perform(curl);
	curl_slist_free_all(headers);
	curl_easy_cleanup(curl);
	return result == CURLE_OK;
}

void RegisterCurlHttpBackEnd()
{
	static std::once_flag once;
	std::call_once(once, [] {
		// A failed initialisation installs nothing and still uses up the once flag, so later calls
		// do not retry.
		if (curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
			TSimpleHttp::SetBackEnd(PerformCurlTransfer);
	});
}
