// Sign-in, token exchange and sign-out under the account base.
import type { FastifyInstance } from 'fastify';
import { bodyRecord, type ServiceContext } from '../context.ts';
import { bearerToken } from '../auth/tokens.ts';
import { needsRehash, verifyAgainstNothing, verifyPassword } from '../auth/passwords.ts';
import { normalizeEmail } from '../store/accounts.ts';

export function accountRoutes(context: ServiceContext) {
  const { accounts, tokens, signInLimits } = context;

  return async function register(app: FastifyInstance): Promise<void> {
    app.post('/app-login.php', async (request, reply) => {
      const body = bodyRecord(request.body);
      const email = typeof body.email === 'string' ? body.email.trim() : '';
      const password = typeof body.password === 'string' ? body.password : '';
      if (email === '' || password === '') {
        return reply.code(400).send({ ok: false, error: 'missing_credentials' });
      }
      const accountKey = normalizeEmail(email);
      const wait = signInLimits.retryAfterSeconds(request.ip, accountKey, context.now());
      if (wait > 0) {
        return reply.code(429).header('Retry-After', String(wait)).send({ ok: false, error: 'too_many_attempts' });
      }
      const account = await accounts.byEmail(email);
      const matches = account ? await verifyPassword(password, account.password) : await verifyAgainstNothing(password, accounts.cost);
      if (!account || !matches) {
        signInLimits.failed(request.ip, accountKey, context.now());
        return reply.code(401).send({ ok: false, error: 'invalid_credentials' });
      }
      signInLimits.succeeded(accountKey);
      if (account.status === 'suspended') return reply.code(403).send({ ok: false, error: 'suspended' });
      if (!account.email_verified) return reply.code(403).send({ ok: false, error: 'email_unverified' });
      if (needsRehash(account.password, accounts.cost)) await accounts.upgradeHash(account.id, account.password, password);
      const token = tokens.issue('account', account, context.lifetimes.accountTokenMs);
      await context.state.save();
      return { ok: true, token, id: account.id, name: account.name, email: account.email };
    });

    app.post('/app-api-token.php', async (request, reply) => {
      const body = bodyRecord(request.body);
      const token = bearerToken(request.headers.authorization) ?? (typeof body.token === 'string' ? body.token : null);
      if (!token) return reply.code(401).send({ ok: false, error: 'missing_token' });
      const session = await tokens.session('account', token, accounts);
      if (!session) return reply.code(401).send({ ok: false, error: 'invalid_token' });
      if (session.account.status === 'suspended') return reply.code(403).send({ ok: false, error: 'suspended' });
      const apiToken = tokens.issue('api', session.account, context.lifetimes.apiTokenMs, token);
      await context.state.save();
      return { ok: true, api_token: apiToken, expires_in: Math.floor(context.lifetimes.apiTokenMs / 1000) };
    });

    app.post('/app-logout.php', async (request) => {
      const body = bodyRecord(request.body);
      const token = typeof body.token === 'string' ? body.token : bearerToken(request.headers.authorization);
      if (token) {
        tokens.revokeAccountToken(token);
        await context.state.save();
      }
      return { ok: true };
    });
  };
}
